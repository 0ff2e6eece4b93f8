// The real program with a fresh profile and a fresh base folder: at start-up
// it writes the default library categories of a first run, and they are in
// the profile after it closes.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include "tests/support/HangGuard.h"

#include <csignal>

namespace {
// Runs the real program on an empty base folder, waits until the categories show up in its
// profile, ends it with SIGTERM and checks the file it leaves. The profile and the environment
// tell the program where to work, so both are prepared before it starts. The helper here serves
// the waiting loop and the final check; a file that cannot be opened reads as an empty string, so
// the loop simply tries again.
QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
}  // namespace

TEST(LibraryProgram, FirstRunWritesTheDefaultCategories)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "no X display";
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("data"));
    const QString work = dir.filePath(QStringLiteral("work"));
    ASSERT_TRUE(QDir().mkpath(base) && QDir().mkpath(work));
    const QString profile = dir.filePath(QStringLiteral("QBBUILD2.INI"));
    {
        // The inner scope closes the file, which flushes it, before the program is started.
        QFile ini(profile);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(("[Application]\nDirectory=" + base + "\n").toUtf8());
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QB_PROFILE"), profile);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("ALSOFT_DRIVERS"), QStringLiteral("null"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(work);
    p.start(QStringLiteral(QBBUILD_PATH), {QStringLiteral("-nologo")});
    ASSERT_TRUE(p.waitForStarted(qbtest::kHangGuardMs));

    QElapsedTimer t;
    t.start();
    // Ends when the section appears, when the time is up, or at once when the program has died, so
    // an early crash does not cost the full wait.
    while (!readAll(profile).contains(QStringLiteral("Lib_Categories")) && t.elapsed() < qbtest::kHangGuardMs
           && p.state() == QProcess::Running)
        QThread::msleep(100);
    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(qbtest::kHangGuardMs)) << p.readAllStandardError().constData();
    // QProcess reports a process killed by a signal as crashed, so a normal exit with code 0 means
    // the program caught SIGTERM and closed by itself.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);

    const QString written = readAll(profile);
    ASSERT_TRUE(written.contains(QStringLiteral("[Lib_Categories]"))) << written.toStdString();
    const struct {
        const char *key, *file;
    } kinds[] = {{"Material_Category", "Material/MATERIAL.LIB"},
                 {"Object_Category", "Object/OBJECT.LIB"},
                 {"Texture_Category", "Texture/TEXTURE.LIB"},
                 {"Transform_Category", "XForm/XFORM.LIB"}};
    for (const auto &k : kinds) {
        const QString key = QLatin1String(k.key);
        // One category of each kind, whose own section is the key with index 0 added:
        // Material_Category=1 goes with [Material_Category0].
        EXPECT_TRUE(written.contains(key + QStringLiteral("=1\n"))) << k.key;
        const QString section = QStringLiteral("[") + key + QStringLiteral("0]\nName=") + base + QLatin1Char('/')
                                + QLatin1String(k.file) + QStringLiteral("\nDesc=General Purpose\n");
        EXPECT_TRUE(written.contains(section)) << section.toStdString() << "\n" << written.toStdString();
    }
}
