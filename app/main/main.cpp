// The program: starts the scene core, then the application object.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <atomic>
#include <csignal>

#include "app/QbBuildApp.h"
#include "app/QbBuildView.h"
#include "app/QbMainFrame.h"
#include "app/ShellOpen.h"
#include "core/MwLargePages.h"
#include "core/MwRuntime.h"
#include "kit/SoMfcGLBase.h"
#include "nodes/MwRegistration.h"
#include "nodes/MwAudioClip.h"
#include "nodes/MwMovieTexture.h"

namespace {
std::atomic<bool> g_terminate{false};
void onTerminate(int) { g_terminate = true; }
}

int main(int argc, char **argv)
{
    // Started by the editor to have the GL driver's cache ready: that alone.
    if (const int primed = QbBuildView::PrimeRendererIfAsked(argc, argv); primed >= 0)
        return primed;
    // Before anything else: this may start the program again, in place.
    mwUseLargePages(argv);
    MwRegistration::init();
    // The main frame asks for sound when it is created (the device opens when
    // a world first plays sound) and stops it, with the movie players, when it
    // closes.
    QbMainFrame::initSound = [] { MwAudioClip::requestSound(); };
    QbMainFrame::shutdownSound = [] { MwAudioClip::shutdownSound(); };
    QbMainFrame::releaseMoviePlayers = [] { MwMovieTexture::releaseMoviePlayers(nullptr); };
    // Started outside a desktop session (a bare X server): give the toolkit
    // a private runtime folder, without its warning. The hand-off socket of
    // a second start lives there, so it must be the user's alone.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString dir = ShellOpen::privateRuntimeFolder(QDir::tempPath());
        if (!dir.isEmpty())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir));
    }
    SoMfcGLBase::ChooseRendererThreads();
    QApplication qapp(argc, argv);
    // Every GL window shares its objects with the others; the context they
    // share through is made with the first of them (the kit's GL base), not
    // here: the empty main window needs no GL.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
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
        // A modeless window left open (a key value editor refuses to close,
        // a library palette has no owner) must not keep the program alive
        // once the main window has closed: the loop is ended, not asked.
        QObject::connect(app.mainFrame(), &QbMainFrame::closed, &qapp, [] { QCoreApplication::exit(0); },
                         Qt::QueuedConnection);
        // The main window refuses to close while a world is read: the
        // request waits for the end of the reading.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&app] {
            if (g_terminate && app.mainFrame() && MwRuntime::readState.load() == 0 && g_terminate.exchange(false))
                app.mainFrame()->close();
        });
        watch.start(100);

        rc = qapp.exec();
        app.ExitInstance();
    }
    return rc;
}
