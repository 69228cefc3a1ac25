// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

// Watches a test that opens a named pipe: should the opening wait for the other end, the watch
// becomes that end after a generous while, so the test fails instead of hanging. The watch
// opens the pipe for writing where the test reads it, and for reading where it writes.
class PipeWatch {
public:
    explicit PipeWatch(std::string pipe, int openAs = O_WRONLY)
        : pipe_(std::move(pipe)), openAs_(openAs) {}
    ~PipeWatch() { Stop(); }
    PipeWatch(const PipeWatch&) = delete;
    PipeWatch& operator=(const PipeWatch&) = delete;

    // Ends the watch; true when it had to open the pipe for a waiting test.
    bool Stop() {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        if (thread_.joinable())
            thread_.join();
        return steppedIn_;
    }

private:
    void Watch() {
        std::unique_lock lock(mutex_);
        if (ended_.wait_for(lock, std::chrono::seconds(30), [this] { return done_; }))
            return;
        steppedIn_ = true;
        ::close(::open(pipe_.c_str(), openAs_ | O_NONBLOCK));
    }

    std::string pipe_;
    int openAs_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    bool steppedIn_ = false;
    std::thread thread_{&PipeWatch::Watch, this}; // last, so that it starts on a whole watch
};
