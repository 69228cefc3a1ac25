// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <thread>

namespace zindel {

// Once armed, ends the process with the given exit code unless it is destroyed within the time
// limit. The toolkit's tear-down after its event loop can hang for good: Qt 6.4's Wayland
// platform joins an event thread that waits in the Wayland library for a read prepared on
// behalf of the other event thread, which had already been told to quit and never makes it.
// A busy machine loses that race now and then. The window is gone by then and the exit code
// decided, so the program ends with that code instead of staying behind unseen.
class ExitDeadline {
public:
    // Starts the clock. Where no thread can be started, the tear-down goes on unguarded.
    void Arm(int exitCode, std::chrono::milliseconds limit);

private:
    // Stopped and joined on destruction: that disarms the deadline.
    std::jthread watcher_;
};

} // namespace zindel
