// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zindel {

// Reads a signed 32-bit number: leading blanks, an optional sign and decimal digits up to a
// magnitude of 2147483647, or "$" and at most 32 bits of hexadecimal digits; nothing may
// follow. Throws EConvertError naming the whole text otherwise.
std::int32_t TextToInt(std::string_view text);

// The shortest decimal text of a value, "-" before negative values.
std::string IntToText(std::int32_t value);

} // namespace zindel
