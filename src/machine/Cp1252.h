#pragma once

#include <string>
#include <string_view>

namespace zindel {

// The machine's texts are Windows-1252 bytes. The five byte values that the code page leaves
// undefined stand for the control characters of the same number, so every byte has a
// character and every byte survives a round trip.
char16_t Cp1252ToUnicode(unsigned char byte);

// The byte of a character, or '?' for a character the code page cannot hold.
char UnicodeToCp1252(char32_t character);

// For hosts that print the machine's texts on a UTF-8 terminal.
std::string Cp1252ToUtf8(std::string_view text);

} // namespace zindel
