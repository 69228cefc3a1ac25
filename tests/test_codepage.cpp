// SPDX-License-Identifier: GPL-3.0-or-later
// The machine's code page, held byte by byte and character by character against the published
// Windows-1252 table.
#include "Cp1252.h"
#include "Cp1252Reference.h"

#include <gtest/gtest.h>

#include <map>

using namespace zindel;

namespace {

std::map<char32_t, int> ReferenceBytes() {
    std::map<char32_t, int> bytes;
    for (int b = 0; b < 256; ++b)
        bytes[kCp1252Reference[static_cast<std::size_t>(b)]] = b;
    return bytes;
}

} // namespace

TEST(CodePage, EveryByteIsTheCharacterThePublishedTableGives) {
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(char32_t{Cp1252ToUnicode(static_cast<unsigned char>(b))},
                  kCp1252Reference[static_cast<std::size_t>(b)]);
    }
}

TEST(CodePage, EveryCharacterBecomesItsByteOrAQuestionMark) {
    // All of Unicode, surrogates and the values beyond it included: the 256 characters of the
    // table give their bytes, every other one '?'.
    const std::map<char32_t, int> bytes = ReferenceBytes();
    ASSERT_EQ(bytes.size(), 256u) << "the reference names a character twice";
    int wrong = 0;
    for (char32_t c = 0; c <= 0x110000; ++c) {
        const auto found = bytes.find(c);
        const int expected = found == bytes.end() ? -1 : found->second;
        const char byte = expected < 0 ? '?' : static_cast<char>(expected);
        if (UnicodeToCp1252(c) != byte || cp1252::ByteOf(c) != expected) {
            if (++wrong <= 10)
                ADD_FAILURE() << "U+" << std::hex << std::uppercase << unsigned(c) << " gives "
                              << std::dec << cp1252::ByteOf(c) << ", not " << expected;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(CodePage, TheUpperBlockAsALiteralCompilesToItsBytes) {
    // Two- and three-byte UTF-8 forms, the five undefined bytes among them.
    const std::string bytes =
        "\u20AC\u0081\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039\u0152"
        "\u008D\u017D\u008F\u0090\u2018\u2019\u201C\u201D\u2022\u2013\u2014\u02DC\u2122"
        "\u0161\u203A\u0153\u009D\u017E\u0178"_cp1252;
    std::string expected;
    for (int b = 0x80; b <= 0x9F; ++b)
        expected += static_cast<char>(b);
    EXPECT_EQ(bytes, expected);
}

TEST(CodePage, TextFromABrowserBecomesTheBytesOfItsCharacters) {
    // Worked by hand from the UTF-8 forms: one, two, three and four bytes a character.
    const struct {
        std::string utf8, bytes;
    } cases[] = {
        {"inc", "inc"},
        {"Z\xC3\xA4hler", "Z\xE4hler"}, // ä
        {"\xE2\x82\xAC", "\x80"},       // €
        {"\xE2\x80\xA6!", "\x85!"},     // …
        {"\xC3\xBF", "\xFF"},           // ÿ
        {"\xC5\xBF", "?"},              // ſ, not in the code page
        {"a\xF0\x9F\x98\x80z", "a?z"},  // an emoji, beyond the 16 bits
        {"\xEF\xBF\xBD", "?"},          // the replacement character
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.bytes);
    }
    // And every byte there and back, the five undefined ones too.
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(byte)), byte);
    }
}
