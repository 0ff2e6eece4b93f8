// A hold on the open worlds while one is written to its file.
#pragma once

#include "core/MwWritePause.h"

#include <cstdint>
#include <functional>

// The writer of a big world lets the event loop turn now and then, so that
// the windows go on repainting, resizing and ticking. Meanwhile nothing may
// change a world or draw one: the user's input waits in the window system's
// queue, and the work that would change or draw a world (its sensors and
// timers, a build of the object tree, a release, a pane's next frame, a
// window's close) waits here. It runs, in the order it came, in the turn
// after the hold ends.
namespace SceneHold {

bool held();

// Runs `work` now, or in the turn after the hold ends.
void whenFree(std::function<void()> work);

// Work done in one go under a hold (a walk of a world, its writing) steps
// often: the loop turns about every `everyMs` of it. A wait for another
// thread turns the loop until that thread is done. Without a hold, the loop
// does not turn.
class Slices : public MwWritePause {
public:
    explicit Slices(double everyMs = 10);
    void step() override
    {
        if (++m_steps % kStepsPerLook == 0)
            look();
    }
    void stepCoarse() override { look(); }
    void waitFor(const std::atomic<bool> &done) override;
    void wake() override;

private:
    static constexpr unsigned kStepsPerLook = 64;
    void look();
    int64_t m_everyNs;
    int64_t m_sliceStartNs;
    unsigned m_steps = 0;
};

// The hold lasts as long as a Scope does (Scopes nest).
class Scope {
public:
    Scope();
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
};

}  // namespace SceneHold
