// The event loop in a test: run it for a while, or until a condition holds.
#pragma once

#include <QEventLoop>
#include <QTimer>

#include <algorithm>

#include "tests/support/HangGuard.h"

namespace qbtest {

// Runs the event loop for `ms` milliseconds.
inline void pump(int ms = 0)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until `done`. A caller's `ms` below the hang guard is
// raised to it: a machine with every core busy may take that long.
template <class Done>
bool pumpUntil(Done done, int ms = kHangGuardMs)
{
    ms = std::max(ms, kHangGuardMs);
    for (int waited = 0; !done() && waited < ms; waited += 10)
        pump(10);
    return done();
}

}  // namespace qbtest
