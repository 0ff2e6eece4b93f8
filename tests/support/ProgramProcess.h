// The real program as a child process on the test run's X server: started
// with a profile of its own in the test's folder, waited on while it runs,
// and killed when a test leaves it running.
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QThread>

#include <algorithm>

#include "tests/support/HangGuard.h"

namespace qbtest {

// Starts `program` with `args` in `folder`, its profile "QBBUILD2.INI" there,
// on the X server and without sound. FALSE when it does not start.
inline bool startProgram(QProcess &p, const QString &program, const QString &folder, const QStringList &args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QB_PROFILE"), folder + QStringLiteral("/QBBUILD2.INI"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("ALSOFT_DRIVERS"), QStringLiteral("null"));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    p.start(program, args);
    return p.waitForStarted(kHangGuardMs);
}

// Waits for `done` while the process runs, looking every `stepMs`. The
// wait ends on its condition: a caller's `ms` below the hang guard is
// raised to it, since a machine with every core busy may take that long
// over any step.
template <class Done>
bool waitWhileRunning(const QProcess &p, Done done, int ms, int stepMs = 100)
{
    ms = std::max(ms, kHangGuardMs);
    QElapsedTimer t;
    t.start();
    // The last answer stands: a condition that compares one picture with the
    // one before can say yes once and no on a second asking.
    bool ok = done();
    while (!ok && t.elapsed() < ms && p.state() == QProcess::Running) {
        QThread::msleep(stepMs);
        ok = done();
    }
    return ok;
}

// Kills a program that a test left running.
inline void killIfRunning(QProcess &p)
{
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(5000);
    }
}

}  // namespace qbtest
