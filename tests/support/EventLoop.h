// The event loop in a test: run it for a while, or until a condition holds.
#pragma once

#include <QEventLoop>
#include <QTimer>

namespace qbtest {

// Runs the event loop for `ms` milliseconds.
inline void pump(int ms = 0)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until `done` or `ms` milliseconds have passed.
template <class Done>
bool pumpUntil(Done done, int ms = 10000)
{
    for (int waited = 0; !done() && waited < ms; waited += 10)
        pump(10);
    return done();
}

}  // namespace qbtest
