// A periodic timer that calls a callback on a thread of its own.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class CMediaTimer {
public:
    using Callback = int (*)(void *user);

    CMediaTimer() = default;
    ~CMediaTimer();
    CMediaTimer(const CMediaTimer &) = delete;
    CMediaTimer &operator=(const CMediaTimer &) = delete;

    // Calls `callback(user)` every `period` milliseconds until stopped.
    bool Start(unsigned period, unsigned resolution, void *user, Callback callback);
    // Stops the timer; a callback that is running is waited for, so nothing it
    // uses may be released before Stop returns.
    void Stop();

    bool IsRunning() const { return m_running.load(); }

private:
    void TimeProc();
    void Halt(bool wait);

    Callback m_callback = nullptr;
    void *m_user = nullptr;
    unsigned m_period = 0;
    unsigned m_resolution = 0;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_inCallback{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_quit = false;
};
