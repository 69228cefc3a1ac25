// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zindel {

// Reads a signed 32-bit number: leading blanks, an optional sign and decimal digits up to a
// magnitude of 2147483647, or "$" and at most 32 bits of hexadecimal digits; nothing may
// follow. Throws EConvertError naming the whole text otherwise.
std::int32_t TextToInt(std::string_view text);

// The same reading without the exception: nothing where TextToInt throws. Decoding a row
// reads many empty operands, and a throw costs far more than the reading, above all in the
// browser, where every exception goes through JavaScript.
std::optional<std::int32_t> ReadInt(std::string_view text);

// What TextToInt's EConvertError says about the text.
std::string NotAnIntegerMessage(std::string_view text);

// The shortest decimal text of a value, "-" before negative values.
std::string IntToText(std::int32_t value);

} // namespace zindel
