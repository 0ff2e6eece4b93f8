// How long a test waits for what the screen, a window or a file shows
// before it counts the program as hung. A guard, not a speed asked of the
// program: a machine with every core busy may take many seconds over one
// step. Well under ctest's limit for a whole test binary.
#pragma once

#include <chrono>
#include <thread>

namespace qbtest {

constexpr int kHangGuardMs = 60000;

// Until `done` holds: `step` (which moves what is watched on, if anything)
// and a pause of `pauseMs`, again and again. False when the hang guard ran
// out first.
template <class Done, class Step>
bool pollUntil(Done done, int pauseMs, Step step)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHangGuardMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
    return true;
}

template <class Done>
bool pollUntil(Done done, int pauseMs)
{
    return pollUntil(done, pauseMs, [] {});
}

}  // namespace qbtest
