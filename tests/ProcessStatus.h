// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A line of /proc/PID/status in kilobytes, such as VmRSS, the resident memory, or VmHWM, its
// peak; -1 when there is none.
#include <fstream>
#include <string>

#include <sys/types.h>
#include <unistd.h>

inline long StatusKilobytes(const std::string& key, pid_t pid = ::getpid()) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key + ":", 0) == 0)
            return std::stol(line.substr(key.size() + 1));
    return -1;
}
