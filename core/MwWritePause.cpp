/*
 * Runs the work on a second thread while the caller waits in the pause, or directly in the caller
 * when no thread can be started.
 */
#include "core/MwWritePause.h"

#include <system_error>
#include <thread>

void mwRunBeside(const std::function<void()> &work, MwWritePause *pause)
{
    if (pause) {
        std::atomic<bool> done{false};
        try {
            std::thread beside([&] {
                work();
                done = true;
                pause->wake();
            });
            pause->waitFor(done);
            beside.join();
            return;
        } catch (const std::system_error &) {
        }
    }
    work();
}
