// The program: starts the scene core, then the application object.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <atomic>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include "app/QbBuildApp.h"
#include "app/QbMainFrame.h"
#include "core/MwRuntime.h"
#include "nodes/MwAudioClip.h"
#include "nodes/MwMovieTexture.h"
#include "res/CommandIds.h"

namespace {
std::atomic<bool> g_terminate{false};
void onTerminate(int) { g_terminate = true; }

// With QB_SMOKE_REPORT set, the program writes what its main window shows
// (title, tool bars, status panes) to that file once it is up.
void writeSmokeReport(const QString &file, QbMainFrame *frame)
{
    QFile out(file);
    if (!frame || !out.open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    QString text;
    text += QStringLiteral("title=%1\n").arg(frame->windowTitle());
    text += QStringLiteral("visible=%1\n").arg(frame->isVisible() ? 1 : 0);
    for (int i = 0; i < 7; ++i)
        if (QToolBar *b = frame->toolBar(i))
            text += QStringLiteral("toolbar=%1,%2\n").arg(b->windowTitle()).arg(b->isHidden() ? 0 : 1);
    for (int id : {0, int(PaneManipulator), int(PaneMode), int(PaneSpeed), int(PaneClock)})
        if (QLabel *l = frame->statusPane(id))
            text += QStringLiteral("pane%1=%2\n").arg(id).arg(l->text());
    out.write(text.toUtf8());
}
}

int main(int argc, char **argv)
{
    MwRuntime::init();
    // The main frame asks for sound when it is created (the device opens when
    // a world first plays sound) and stops it, with the movie players, when it
    // closes.
    QbMainFrame::initSound = [] { MwAudioClip::requestSound(); };
    QbMainFrame::shutdownSound = [] { MwAudioClip::shutdownSound(); };
    QbMainFrame::releaseMoviePlayers = [] { MwMovieTexture::releaseMoviePlayers(nullptr); };
    // Started outside a desktop session (a bare X server): give the toolkit
    // the private runtime folder it would pick itself, without its warning.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QByteArray dir = QDir::tempPath().toLocal8Bit() + "/runtime-" + QByteArray::number(uint(getuid()));
        if (::mkdir(dir.constData(), 0700) == 0 || QFileInfo(QString::fromLocal8Bit(dir)).isDir())
            qputenv("XDG_RUNTIME_DIR", dir);
    }
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorbel Builder"));

    // A termination request closes the main window as the user would; one
    // that comes while the program starts is kept until its window is up.
    std::signal(SIGTERM, onTerminate);
    std::signal(SIGINT, onTerminate);

    int rc = 0;
    {
        QbBuildApp app;
        StartOptions options;
        options.arguments = QApplication::arguments().mid(1);
        options.shellOpen = true;
        if (!app.InitInstance(options)) {
            if (app.handedOff())
                return 0;   // the running editor opened the world
            app.ExitInstance();
            return 1;
        }
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&app] {
            if (g_terminate.exchange(false) && app.mainFrame())
                app.mainFrame()->close();
        });
        watch.start(100);

        const QString report = qEnvironmentVariable("QB_SMOKE_REPORT");
        if (!report.isEmpty())
            QTimer::singleShot(1500, &app, [&app, report] { writeSmokeReport(report, app.mainFrame()); });

        rc = qapp.exec();
        app.ExitInstance();
    }
    return rc;
}
