// Starts the real program on the test run's X server, waits for its main
// window, checks what the X server shows of it, asks it to close and checks
// its exit.
#include <QDir>
#include <QFileInfo>

#include "tests/support/ProgramDriver.h"

namespace {

using namespace qbprogram;

// One run of the program: its main window's title, what it wrote to its
// profile, how it ended.
struct ProgramRun {
    QString title, profile, stderrText;
    bool shown = false;
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
};

// Runs the program until one of its windows is shown with a title that
// starts with `titleStart`, then asks it to close.
ProgramRun runProgram(const QStringList &args, const QString &titleStart = QStringLiteral("Quorbel Builder 2.0"))
{
    ProgramRun r;
    QTemporaryDir dir;
    const QString profile = dir.filePath(QStringLiteral("QBBUILD2.INI"));
    QProcess p;
    if (!startProgram(p, dir.path(), args))
        return r;
    r.shown = waitWhileRunning(
        p,
        [&] {
            for (unsigned long window : windowsOfProcess(p.processId())) {
                r.title = windowTitle(window);
                if (r.title.startsWith(titleStart))
                    return true;
            }
            return false;
        });
    ::kill(pid_t(p.processId()), SIGTERM);
    r.finished = qbprogram::ended(p);
    r.status = p.exitStatus();
    r.exitCode = p.exitCode();
    r.stderrText = QString::fromUtf8(p.readAllStandardError());
    killIfRunning(p);
    QFile ini(profile);
    if (ini.open(QIODevice::ReadOnly))
        r.profile = QString::fromUtf8(ini.readAll());
    return r;
}

}  // namespace

TEST(Smoke, StartsShowsTheMainWindowAndClosesCleanly)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "no X display";
    const ProgramRun r = runProgram({});
    // The tool bars and status panes at start are checked in the program's
    // own process (tests/app); here, what the X server shows.
    ASSERT_TRUE(r.shown) << r.title.toStdString() << r.stderrText.toStdString();
    EXPECT_EQ(r.title, QStringLiteral("Quorbel Builder 2.0"));

    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.status, QProcess::NormalExit);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.profile.contains(QStringLiteral("WindowPos=")));
    EXPECT_TRUE(r.profile.contains(QStringLiteral("Beta Version=28")));
    EXPECT_TRUE(r.profile.contains(QStringLiteral("[ToolBars]")));
    // Nothing from the sound device or the toolkit's runtime folder at start.
    EXPECT_FALSE(r.stderrText.contains(QStringLiteral("AL lib"))) << r.stderrText.toStdString();
    EXPECT_FALSE(r.stderrText.contains(QStringLiteral("ALSA"))) << r.stderrText.toStdString();
    EXPECT_FALSE(r.stderrText.contains(QStringLiteral("XDG_RUNTIME_DIR"))) << r.stderrText.toStdString();
}

// A world named on the command line shows its path in the title, as after
// File Open.
TEST(Smoke, WorldFromTheCommandLineShowsItsPathInTheTitle)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "no X display";
    QTemporaryDir dir;
    const QString world = dir.filePath(QStringLiteral("box.wrl"));
    QFile f(world);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#VRML V2.0 utf8\nShape { geometry Box {} }\n");
    f.close();
    const QString title = QStringLiteral("Quorbel Builder 2.0 - [") + world + QLatin1Char(']');
    const ProgramRun r = runProgram({world}, title);
    EXPECT_TRUE(r.shown) << r.stderrText.toStdString();
    EXPECT_EQ(r.title, title);
    // Asked to end while the world is still being read, it ends once read.
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);
}

TEST(Smoke, HelpPageSitsWhereTheHelpCommandLooks)
{
    const QFileInfo program(QStringLiteral(QBBUILD_PATH));
    QFile page(program.dir().filePath(QStringLiteral("help/index.html")));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QByteArray html = page.readAll();
    for (const char *topic : {"Opening a world", "The four panes", "Test mode", "Saving",
                              "What the program does not do yet"})
        EXPECT_TRUE(html.contains(topic)) << topic;
}

// A program that writes more than a pipe holds while a test waits goes on
// running: every wait empties the output of the programs the tests started.
TEST(Smoke, AWaitEmptiesTheOutputOfAProgramThatWritesMuch)
{
    QTemporaryDir dir;
    const QString mark = dir.filePath(QStringLiteral("done"));
    QProcess p;
    p.start(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QStringLiteral("head -c 300000 /dev/zero >&2; : > \"$0\""), mark});
    qbprogram::watchOutput(p);
    ASSERT_TRUE(p.waitForStarted(qbtest::kHangGuardMs));
    EXPECT_TRUE(qbprogram::waitUntil([&] { return QFileInfo::exists(mark); }, 20000)) << "the writer stopped";
    ASSERT_TRUE(qbprogram::ended(p));
    EXPECT_EQ(p.readAllStandardError().size(), 300000);
}
