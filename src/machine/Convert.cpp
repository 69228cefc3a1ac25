// SPDX-License-Identifier: GPL-3.0-or-later
#include "Convert.h"

#include "Exceptions.h"

namespace zindel {

namespace {

[[noreturn]] void Reject(std::string_view text) {
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::int32_t TextToInt(std::string_view text) {
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos)
        Reject(text);

    // Accumulate in 64 bits and stop as soon as the limit is passed, so any number of
    // digits is safe.
    std::int64_t value = 0;
    if (text[i] == '$') {
        constexpr std::int64_t limit = 0xFFFFFFFF;
        if (++i == text.size())
            Reject(text);
        for (; i < text.size(); ++i) {
            const int digit = HexDigit(text[i]);
            if (digit < 0)
                Reject(text);
            value = value * 16 + digit;
            if (value > limit)
                Reject(text);
        }
        // The 32 bits are a two's-complement value.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }

    const bool negative = text[i] == '-';
    if (text[i] == '-' || text[i] == '+')
        ++i;
    if (i == text.size())
        Reject(text);
    constexpr std::int64_t limit = 2147483647;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            Reject(text);
        value = value * 10 + (c - '0');
        if (value > limit)
            Reject(text);
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

std::string IntToText(std::int32_t value) {
    return std::to_string(value);
}

} // namespace zindel
