// The real program on the test run's X server: it opens a world named on its
// command line, draws it in the main pane, and closes cleanly; a world that
// does not parse is answered and the program keeps running.
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include "tests/support/X11Windows.h"

#include <algorithm>
#include <csignal>
#include <utility>
#include <vector>

#include "core/MwGzip.h"

namespace {

const char kRedBox[] = "#VRML V2.0 utf8\n"
                       "Shape { appearance Appearance { material Material { diffuseColor 1 0 0 emissiveColor 1 0 0 } }"
                       " geometry Box { size 2 2 2 } }\n";

using qbtest::windowsOfProcess;

unsigned long windowOfProcess(qint64 pid)
{
    const std::vector<unsigned long> w = windowsOfProcess(pid);
    return w.empty() ? 0 : w.front();
}

// Reddish pixels in the program's main window.
int redInWindowOf(qint64 pid)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const unsigned long window = windowOfProcess(pid);
    if (!screen || !window)
        return 0;
    const QImage img = screen->grabWindow(WId(window)).toImage().convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2) {
            const QRgb p = img.pixel(x, y);
            if (qRed(p) > 150 && qGreen(p) < 80 && qBlue(p) < 80)
                ++n;
        }
    return n;
}

// Presses Return in a window.
void pressReturn(unsigned long window) { qbtest::sendKey(window, XK_Return); }

class Program : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X display";
    }
    void start(const QString &world)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QB_PROFILE"), dir.filePath(QStringLiteral("QBBUILD2.INI")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("ALSOFT_DRIVERS"), QStringLiteral("null"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(QBBUILD_PATH), {QStringLiteral("-nologo"), world});
        ASSERT_TRUE(p.waitForStarted(10000));
    }
    template <class Done>
    bool waitFor(Done done, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms && p.state() == QProcess::Running)
            QThread::msleep(200);
        return done();
    }
    void closeCleanly()
    {
        ::kill(pid_t(p.processId()), SIGTERM);
        ASSERT_TRUE(p.waitForFinished(15000)) << p.readAllStandardError().constData();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
    }
    QString write(const QString &name, const QByteArray &text)
    {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return f.fileName();
    }
    void TearDown() override
    {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(5000);
        }
    }

    QTemporaryDir dir;
    QProcess p;
};

TEST_F(Program, OpensAndDrawsPlainAndGzipWorldsAndClosesCleanly)
{
    const QString plain = write(QStringLiteral("red.wrl"), kRedBox);
    const QString gz = dir.filePath(QStringLiteral("red.wrz"));
    QByteArray out = QFile::encodeName(gz);
    ASSERT_EQ(gzip_file(QFile::encodeName(plain).constData(), out.data(), 0), 0);
    for (const QString &world : {plain, gz}) {
        SCOPED_TRACE(world.toStdString());
        start(world);
        const qint64 pid = p.processId();
        EXPECT_TRUE(waitFor([pid] { return redInWindowOf(pid) > 200; }, 30000))
            << "state " << p.state() << ", exit " << p.exitCode() << ":\n"
            << p.readAllStandardError().constData();
        closeCleanly();
    }
}

TEST_F(Program, AWorldThatDoesNotParseIsAnsweredAndTheProgramRuns)
{
    start(write(QStringLiteral("broken.wrl"), "#VRML V2.0 utf8\nShape { geometry Box { size 1 }\n"));
    const qint64 pid = p.processId();
    // The main window and the message box.
    ASSERT_TRUE(waitFor([pid] { return windowsOfProcess(pid).size() >= 2; }, 30000));
    pressReturn(windowsOfProcess(pid).back());
    EXPECT_TRUE(waitFor([pid] { return windowsOfProcess(pid).size() == 1; }, 10000));
    EXPECT_EQ(p.state(), QProcess::Running);
    closeCleanly();
}

}  // namespace
