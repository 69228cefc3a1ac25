// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The 93 lines of a program file read plainly, without buffers or pieces: the oracle that the
// program's own reader is held against. A line ends at CR and an LF right after it; Ctrl-Z or
// the end of the bytes ends the data, and every later line is empty.
#include <string>
#include <string_view>
#include <vector>

inline std::vector<std::string> ReferenceLines(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\x1A'));
    std::vector<std::string> lines;
    while (lines.size() < 93) {
        const auto cr = bytes.find('\r');
        lines.emplace_back(bytes.substr(0, cr));
        if (cr == std::string_view::npos) {
            bytes = {};
            continue;
        }
        bytes.remove_prefix(cr + 1);
        if (!bytes.empty() && bytes.front() == '\n')
            bytes.remove_prefix(1);
    }
    return lines;
}
