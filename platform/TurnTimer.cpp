#include "platform/TurnTimer.h"

TurnTimer::TurnTimer(QObject *parent, double heldMs, std::function<void()> step)
    : QTimer(parent), m_step(std::move(step)), m_heldMs(heldMs)
{
    setSingleShot(true);
    setInterval(0);
    connect(this, &QTimer::timeout, this, [this] {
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
    m_started = now;
    start();
    return true;
}
