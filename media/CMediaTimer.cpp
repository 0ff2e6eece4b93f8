/*
 * Runs a callback at a fixed period on its own thread until stopped. Start creates the thread,
 * TimeProc sleeps on the condition variable between calls, and Halt sets m_quit to wake and end
 * it.
 */
#include "media/CMediaTimer.h"

#include <chrono>

CMediaTimer::~CMediaTimer()
{
    Stop();
}

bool CMediaTimer::Start(unsigned period, unsigned resolution, void *user, Callback callback)
{
    if (m_thread.joinable() || period == 0 || !callback)
        return false;
    m_period = period;
    m_resolution = resolution;
    m_user = user;
    m_callback = callback;
    m_quit = false;
    m_running = true;
    m_thread = std::thread([this] { TimeProc(); });
    return true;
}

void CMediaTimer::TimeProc()
{
    using clock = std::chrono::steady_clock;
    auto next = clock::now() + std::chrono::milliseconds(m_period);
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait_until(lock, next, [this] { return m_quit; });
        if (m_quit)
            return;
        next += std::chrono::milliseconds(m_period);
        const auto now = clock::now();
        // Missed periods are skipped, not made up: with a period of 10, a call due at 100 that
        // wakes at 125 is next due at 135.
        if (next < now)
            next = now + std::chrono::milliseconds(m_period);
        // Unlocked during the callback, so Halt can set m_quit meanwhile, even when called from
        // the callback itself.
        lock.unlock();
        m_inCallback = true;
        if (m_running)
            m_callback(m_user);
        m_inCallback = false;
        lock.lock();
    }
}

void CMediaTimer::Halt(bool wait)
{
    if (!m_thread.joinable())
        return;
    m_running = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex so that the wake-up cannot fall between TimeProc's test and its
        // sleep.
        m_quit = true;
    }
    m_wake.notify_all();
    if (m_thread.get_id() == std::this_thread::get_id()) {
        m_thread.detach();   // stopped from inside its own callback
        return;
    }
    // Joining waits for a running callback to return in either case: after
    // this the callback can no longer touch what its user pointer names.
    (void)wait;
    m_thread.join();
}

void CMediaTimer::Stop()
{
    Halt(true);
}
