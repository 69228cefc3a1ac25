// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExitDeadline.h"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>

namespace zindel {

void ExitDeadline::Arm(int exitCode, std::chrono::milliseconds limit) {
    try {
        watcher_ = std::jthread([exitCode, limit](std::stop_token disarmed) {
            std::mutex mutex;
            std::condition_variable_any wake;
            std::unique_lock lock(mutex);
            // Nothing notifies wake, so only a stop request or the limit ends the wait. The
            // predicate's value comes back: false means time ran out, and _Exit ends the process
            // without running destructors.
            if (!wake.wait_for(lock, disarmed, limit, [&] { return disarmed.stop_requested(); }))
                std::_Exit(exitCode);
        });
    } catch (const std::system_error&) {
    }
}

} // namespace zindel
