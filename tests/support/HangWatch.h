// Ends the test program with a message when the scope it guards has not
// finished within the hang guard: an open that waits for good (on a FIFO,
// say) fails the test instead of holding it until ctest gives up.
#pragma once

#include "tests/support/HangGuard.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace qbtest {

class HangWatch {
public:
    explicit HangWatch(std::string what)
        : what_(std::move(what)), watcher_([this] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!done_.wait_for(lock, std::chrono::milliseconds(kHangGuardMs), [this] { return finished_; })) {
                  std::fprintf(stderr, "hung: %s\n", what_.c_str());
                  std::_Exit(70);
              }
          })
    {
    }
    ~HangWatch()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            finished_ = true;
        }
        done_.notify_one();
        watcher_.join();
    }
    HangWatch(const HangWatch &) = delete;
    HangWatch &operator=(const HangWatch &) = delete;

private:
    std::string what_;
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::thread watcher_;
};

}  // namespace qbtest
