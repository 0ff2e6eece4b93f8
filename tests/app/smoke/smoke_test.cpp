// Starts the real program on the test run's X server, waits for its main
// window, checks what it shows, asks it to close and checks its exit.
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// One run of the program: its report, what it wrote to its profile, how it ended.
struct ProgramRun {
    QString report, profile, stderrText;
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
};

ProgramRun runProgram(const QStringList &args)
{
    ProgramRun r;
    QTemporaryDir dir;
    const QString profile = dir.filePath(QStringLiteral("QBBUILD2.INI"));
    const QString report = dir.filePath(QStringLiteral("report.txt"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QB_PROFILE"), profile);
    env.insert(QStringLiteral("QB_SMOKE_REPORT"), report);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());
    p.start(QStringLiteral(QBBUILD_PATH), args);
    if (!p.waitForStarted(10000))
        return r;
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(report) && t.elapsed() < 30000 && p.state() == QProcess::Running)
        QThread::msleep(100);
    QThread::msleep(200);
    QFile f(report);
    if (f.open(QIODevice::ReadOnly))
        r.report = QString::fromUtf8(f.readAll());
    ::kill(pid_t(p.processId()), SIGTERM);
    r.finished = p.waitForFinished(15000);
    r.status = p.exitStatus();
    r.exitCode = p.exitCode();
    r.stderrText = QString::fromUtf8(p.readAllStandardError());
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
    ASSERT_FALSE(r.report.isEmpty()) << r.stderrText.toStdString();
    const QString &text = r.report;
    EXPECT_TRUE(text.contains(QStringLiteral("title=Quorbel Builder 2.0\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("visible=1\n")));
    for (const char *bar : {"Standard,1", "Mode,1", "Common,1", "Geometry,1", "Group,1",
                            "Sensors,1", "KeyFrame,0"})
        EXPECT_TRUE(text.contains(QStringLiteral("toolbar=") + QLatin1String(bar))) << bar;
    EXPECT_TRUE(text.contains(QStringLiteral("pane59145=PICK\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("pane59144=Speed: 1\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("pane59143=00:00 AM\n")));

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
    const ProgramRun r = runProgram({world});
    EXPECT_TRUE(r.report.contains(QStringLiteral("title=Quorbel Builder 2.0 - [") + world + QStringLiteral("]\n")))
        << r.report.toStdString();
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
