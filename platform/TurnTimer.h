// A zero timer for work done a step a turn of the event loop.
#pragma once

#include <QTimer>

#include <chrono>
#include <functional>

// How long others may hold the loop before work waiting for its turn gives
// that turn away.
constexpr double kTurnHeldMs = 8;

// A single-shot zero timer that runs `step` in a later turn. When the loop
// has been held by something else since the timer was started (a frame of
// the panes, say), it starts again before the step runs: whatever fell due
// meanwhile (other timers, input) goes first, and the step does not lengthen
// a turn that is long already. Zero timers that fell due before a long turn
// would otherwise run ahead of a timer that fell due during it. A step gives
// at most kMaxYields turns away in a row, so that it runs however busy the
// loop is.
class TurnTimer : public QTimer {
public:
    // `heldMs`: how long the loop may be held by others between the start
    // and the step before the step gives the turn away.
    TurnTimer(QObject *parent, double heldMs, std::function<void()> step);
    static constexpr int kMaxYields = 2;
    // Starts the timer now (a step that leaves work calls it for the next).
    void startStep();

private:
    // TRUE when this firing gives the turn away (the timer starts again).
    bool yieldTurn();

    std::function<void()> m_step;
    std::chrono::steady_clock::time_point m_started;
    double m_heldMs;
    int m_yields = 0;   // turns given away since the start
};
