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

TEST(Smoke, StartsShowsTheMainWindowAndClosesCleanly)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "no X display";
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
    p.start(QStringLiteral(QBBUILD_PATH), {});
    ASSERT_TRUE(p.waitForStarted(10000));

    QElapsedTimer t;
    t.start();
    while (!QFile::exists(report) && t.elapsed() < 30000 && p.state() == QProcess::Running)
        QThread::msleep(100);
    QThread::msleep(200);
    QFile f(report);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << p.readAllStandardError().constData();
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("title=Quorbel Builder 2.0\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("visible=1\n")));
    for (const char *bar : {"Standard,1", "Mode,1", "Common,1", "Geometry,1", "Group,1",
                            "Sensors,1", "KeyFrame,0"})
        EXPECT_TRUE(text.contains(QStringLiteral("toolbar=") + QLatin1String(bar))) << bar;
    EXPECT_TRUE(text.contains(QStringLiteral("pane59145=PICK\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("pane59144=Speed: 1\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("pane59143=00:00 AM\n")));

    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(15000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);

    QFile ini(profile);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(ini.readAll());
    EXPECT_TRUE(written.contains(QStringLiteral("WindowPos=")));
    EXPECT_TRUE(written.contains(QStringLiteral("Beta Version=28")));
    EXPECT_TRUE(written.contains(QStringLiteral("[ToolBars]")));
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
