// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The machine's texts are Windows-1252 bytes. The five byte values that the code page leaves
// undefined stand for the control characters of the same number, so every byte has a
// character and every byte survives a round trip.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace zindel {

namespace cp1252 {

// 0x80 to 0x9F; the rest of the code page is Latin-1.
inline constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The byte of a character, or -1 for a character the code page cannot hold.
constexpr int ByteOf(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == c)
            return static_cast<int>(0x80 + i);
    return -1;
}

// A UTF-8 string literal as Windows-1252 bytes, converted while compiling: a character the code
// page cannot hold, or a literal that is not UTF-8, does not compile.
template <std::size_t N> struct Literal {
    char bytes[N]{};
    std::size_t size = 0;

    consteval Literal(const char (&utf8)[N]) { // NOLINT: made from the literal itself
        for (std::size_t i = 0; i + 1 < N;) {
            const auto lead = static_cast<unsigned char>(utf8[i]);
            const int more = lead < 0x80 ? 0 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
            if (more < 0 || i + static_cast<std::size_t>(more) + 1 >= N)
                throw "not UTF-8";
            char32_t c = more == 0 ? lead : more == 1 ? lead & 0x1F : lead & 0x0F;
            for (int k = 1; k <= more; ++k)
                c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
            i += static_cast<std::size_t>(more) + 1;
            const int byte = ByteOf(c);
            if (byte < 0)
                throw "not in Windows-1252";
            bytes[size++] = static_cast<char>(byte);
        }
    }
};

} // namespace cp1252

char16_t Cp1252ToUnicode(unsigned char byte);

// The byte of a character, or '?' for a character the code page cannot hold.
char UnicodeToCp1252(char32_t character);

// For hosts that print the machine's texts on a UTF-8 terminal.
std::string Cp1252ToUtf8(std::string_view text);

// For hosts whose texts come as UTF-8, as a browser's do: each character as its byte, or '?'
// where the code page cannot hold it.
std::string Utf8ToCp1252(std::string_view utf8);

// "Programmzähler"_cp1252: a German text written readably, as the machine's bytes.
template <cp1252::Literal text> std::string operator""_cp1252() {
    return {text.bytes, text.size};
}

} // namespace zindel
