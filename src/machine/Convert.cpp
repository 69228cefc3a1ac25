// SPDX-License-Identifier: GPL-3.0-or-later
#include "Convert.h"

#include "Exceptions.h"

namespace zindel {

namespace {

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

// Only spaces are skipped, and only in front: a tab or a trailing space makes the text unreadable.
// An empty or blank text gives nothing.
std::optional<std::int32_t> ReadInt(std::string_view text) {
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos)
        return std::nullopt;

    // Accumulate in 64 bits and stop as soon as the limit is passed, so any number of
    // digits is safe.
    std::int64_t value = 0;
    if (text[i] == '$') {
        constexpr std::int64_t limit = 0xFFFFFFFF;
        if (++i == text.size())
            return std::nullopt;
        for (; i < text.size(); ++i) {
            const int digit = HexDigit(text[i]);
            if (digit < 0)
                return std::nullopt;
            value = value * 16 + digit;
            // Checked after each digit, so value is at most 0xFFFFFFFF before the next
            // multiplication by 16. Leading zeros do no harm, as the value is limited and not the
            // digit count.
            if (value > limit)
                return std::nullopt;
        }
        // The 32 bits are a two's-complement value.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }

    const bool negative = text[i] == '-';
    if (text[i] == '-' || text[i] == '+')
        ++i;
    // A sign alone is not a number.
    if (i == text.size())
        return std::nullopt;
    // The limit holds for the magnitude, before the sign is applied, so "-2147483648" is refused
    // although 32 bits could hold it.
    constexpr std::int64_t limit = 2147483647;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > limit)
            return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

// Reads through ReadInt, so the two cannot disagree on which texts are numbers.
std::int32_t TextToInt(std::string_view text) {
    if (const std::optional<std::int32_t> value = ReadInt(text))
        return *value;
    throw EConvertError(NotAnIntegerMessage(text));
}

std::string NotAnIntegerMessage(std::string_view text) {
    return "'" + std::string(text) + "' is not a valid integer value";
}

std::string IntToText(std::int32_t value) {
    return std::to_string(value);
}

} // namespace zindel
