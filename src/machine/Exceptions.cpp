// SPDX-License-Identifier: GPL-3.0-or-later
#include "Exceptions.h"

namespace zindel {

// Builds an I/O failure from its numeric code alone, taking the message from a fixed table; a code
// outside the table keeps its number in the text, so 7 gives "I/O error 7".
EInOutError::EInOutError(int code) : EInOutError(code, MessageFor(code)) {}

std::string EInOutError::MessageFor(int code) {
    switch (code) {
    case 2:
        return "File not found";
    case 3:
        return "Invalid filename";
    case 4:
        return "Too many open files";
    case 5:
        return "File access denied";
    case 100:
        return "Read beyond end of file";
    case 101:
        return "Disk full";
    case 106:
        return "Invalid numeric input";
    default:
        return "I/O error " + std::to_string(code);
    }
}

} // namespace zindel
