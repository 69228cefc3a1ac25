// SPDX-License-Identifier: GPL-3.0-or-later
// The crossing between the machine's bytes and the widgets' strings, held against the
// published Windows-1252 table.
#include "Cp1252.h"
#include "Cp1252Reference.h"
#include "TextCrossing.h"

#include <QString>

#include <gtest/gtest.h>

using namespace zindel;

namespace {

// One character as its UTF-16 units; fromUcs4 would take a leading U+FEFF for a byte order mark.
QString Character(char32_t c) {
    if (c < 0x10000)
        return QString(QChar(static_cast<char16_t>(c)));
    const QChar pair[] = {QChar(QChar::highSurrogate(c)), QChar(QChar::lowSurrogate(c))};
    return QString(pair, 2);
}

} // namespace

TEST(TextCrossing, AllBytesBecomeTheTablesCharactersAndComeBack) {
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    const QString text = ToQString(bytes);
    ASSERT_EQ(text.size(), 256);
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(char32_t{text[b].unicode()}, kCp1252Reference[static_cast<std::size_t>(b)]);
        const QString one = Character(kCp1252Reference[static_cast<std::size_t>(b)]);
        EXPECT_EQ(ToCp1252(one), std::string(1, static_cast<char>(b)));
        // The terminal's UTF-8, as the toolkit encodes the same character.
        EXPECT_EQ(Cp1252ToUtf8(std::string(1, static_cast<char>(b))), one.toUtf8().toStdString());
    }
    EXPECT_EQ(ToCp1252(text), bytes);
}

TEST(TextCrossing, EveryOtherCharacterBecomesOneQuestionMark) {
    // Each unit of the basic plane (a lone surrogate, which is no character, included) and a
    // few characters beyond it, two units each.
    int wrong = 0;
    for (char32_t c = 0; c <= 0x10FFFF; c += c < 0x10000 ? 1 : 0x1111) {
        const int reference = ReferenceByteOf(c);
        const std::string expected(1, reference < 0 ? '?' : static_cast<char>(reference));
        const std::string got = ToCp1252(Character(c));
        if (got != expected && ++wrong <= 10)
            ADD_FAILURE() << "U+" << std::hex << std::uppercase << unsigned(c) << " gives "
                          << std::dec << got.size() << " bytes, the first "
                          << int(static_cast<unsigned char>(got[0]));
    }
    EXPECT_EQ(wrong, 0);
}
