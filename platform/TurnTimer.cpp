/*
 * Runs a step from a zero-interval single shot. Each timeout checks first for a hold, then for a
 * long wait since the start, and either one can put the step off.
 */
#include "platform/TurnTimer.h"

#include "platform/SceneHold.h"

#include <QPointer>

TurnTimer::TurnTimer(QObject *parent, double heldMs, std::function<void()> step)
    : QTimer(parent), m_step(std::move(step)), m_heldMs(heldMs)
{
    setSingleShot(true);
    setInterval(0);
    connect(this, &QTimer::timeout, this, [this] {
        // Work done a step a turn reads or changes the worlds: it waits
        // while one is being written.
        if (SceneHold::held()) {
            SceneHold::whenFree([timer = QPointer<TurnTimer>(this)] {
                // startStep() resets the clock, so time spent held does not count as a busy loop.
                if (timer && !timer->isActive())
                    timer->startStep();
            });
            return;
        }
        if (!yieldTurn())
            m_step();
    });
}

void TurnTimer::startStep()
{
    m_started = std::chrono::steady_clock::now();
    m_yields = 0;
    start();
}

bool TurnTimer::yieldTurn()
{
    const auto now = std::chrono::steady_clock::now();
    if (m_yields >= kMaxYields || std::chrono::duration<double, std::milli>(now - m_started).count() <= m_heldMs)
        return false;
    m_yields++;
    // Each yield times its own wait, while m_yields counts on until startStep().
    m_started = now;
    start();
    return true;
}
