// A zero timer for work done a step a turn of the event loop.
#pragma once

#include <QTimer>

#include <chrono>

// When the loop has been held by something else since the timer was started
// (a frame of the panes, say), the timer starts again once before its step
// runs: whatever fell due meanwhile (other timers, input) goes first, and the
// step does not lengthen a turn that is long already. Zero timers that fell
// due before a long turn would otherwise run ahead of a timer that fell due
// during it.
class TurnTimer : public QTimer {
public:
    // `heldMs`: how long the loop may be held by others between two steps
    // before a step gives the turn away.
    TurnTimer(QObject *parent, double heldMs);
    // Starts the timer now.
    void startStep();
    // Called first in the timer's handler: TRUE when this firing gives the
    // turn away (the timer is started again and the handler returns).
    bool yieldTurn();

private:
    std::chrono::steady_clock::time_point m_started;
    double m_heldMs;
    bool m_yielded = false;
};
