// SPDX-License-Identifier: GPL-3.0-or-later
#include "Cp1252.h"

namespace zindel {

using cp1252::kHigh;

// Only 0x80 to 0x9F go through the table; elsewhere the byte and the character have the same
// number.
char16_t Cp1252ToUnicode(unsigned char byte) {
    return byte >= 0x80 && byte <= 0x9F ? kHigh[byte - 0x80] : char16_t{byte};
}

char UnicodeToCp1252(char32_t character) {
    const int byte = cp1252::ByteOf(character);
    return byte < 0 ? '?' : static_cast<char>(byte);
}

// Two or three bytes are enough beyond ASCII, as a char16_t from the table or Latin-1 is never a
// surrogate. 0xE4 (ä) becomes C3 A4, and 0x80 (€, 0x20AC) becomes E2 82 AC.
std::string Cp1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const char16_t u = Cp1252ToUnicode(static_cast<unsigned char>(c));
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

std::string Utf8ToCp1252(std::string_view utf8) {
    std::string bytes;
    bytes.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int more = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
        // The mask drops the length bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or
        // three more bytes. For E2 82 AC, 2 grows to 0x82 and then 0x20AC, which is byte 0x80.
        char32_t c = more == 0 ? lead : lead & (0x3F >> more);
        // The bound stops a sequence cut off at the end of the text from being read past it.
        for (int k = 1; k <= more && i + k < utf8.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += static_cast<std::size_t>(more) + 1;
        bytes += UnicodeToCp1252(c);
    }
    return bytes;
}

} // namespace zindel
