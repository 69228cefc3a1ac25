// SPDX-License-Identifier: GPL-3.0-or-later
// The bound on the toolkit's tear-down, in child processes: one whose tear-down hangs and one
// whose tear-down ends in time.
#include "ExitDeadline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// Runs f in a child and gives its exit status, or -1 when it did not exit by itself within
// a minute (it is killed then).
int ExitStatusOfChild(const std::function<void()>& f) {
    const pid_t child = ::fork();
    if (child == 0) {
        f();
        ::_exit(100);
    }
    int status = 0;
    for (auto waited = 0ms; waited < 60s; waited += 10ms) {
        if (::waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(10ms);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return -1;
}

} // namespace

TEST(ExitDeadline, AHungTearDownEndsWithTheDecidedExitCode) {
    EXPECT_EQ(ExitStatusOfChild([] {
                  zindel::ExitDeadline deadline;
                  deadline.Arm(7, 50ms);
                  for (;;)
                      ::pause();
              }),
              7);
}

TEST(ExitDeadline, ATearDownThatEndsInTimeKeepsItsOwnWayOut) {
    // Undone long before its limit: the child goes on and ends as it would have, at once.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ExitStatusOfChild([] {
                  {
                      zindel::ExitDeadline deadline;
                      deadline.Arm(7, 50s);
                  }
                  ::_exit(3);
              }),
              3);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 40s) << "undoing it waited for its limit";
}
