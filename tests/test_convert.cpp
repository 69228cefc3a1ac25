// SPDX-License-Identifier: GPL-3.0-or-later
#include "Convert.h"
#include "Cp1252.h"
#include "Exceptions.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zindel;

// Checks the conversions between text and 32-bit integers in both directions, and the literal
// suffix that turns text into code page bytes. Accepted texts may have leading spaces, leading
// zeros, a sign before decimal digits, or "$" before hexadecimal ones, which are read as a 32-bit
// pattern: "$FFFFFFFF" gives -1. Rejected texts must raise EConvertError quoting the whole input.
TEST(TextToInt, AcceptsDecimalAndHexadecimalForms) {
    const struct {
        const char* text;
        std::int32_t value;
    } cases[] = {
        {"0", 0},
        {"-0", 0},
        {"+0", 0},
        {"7", 7},
        {"  3", 3},
        {"+3", 3},
        {"03", 3},
        {"$3", 3},
        {"$1F", 31},
        {"$1f", 31},
        {"$FFFFFFFF", -1},
        {"$80000000", std::numeric_limits<std::int32_t>::min()},
        {"$7FFFFFFF", 2147483647},
        {"$00000000000000000001", 1},
        {"2147483647", 2147483647},
        {"-2147483647", -2147483647},
        {"00000000000000000000000042", 42},
        {"-1", -1},
        {"   -12", -12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextToInt(c.text), c.value);
    }
}

// "-2147483648" is refused although "$80000000" yields that very value. Spaces are allowed in
// front only, and a sign may not precede "$".
TEST(TextToInt, RejectsAndQuotesTheWholeText) {
    const char* cases[] = {
        "",           " ",           "   ",        "-",
        "+",          "$",           "-$3",        "+$3",
        "+ 3",        "- 3",         "3 ",         "1 2",
        "2147483648", "-2147483648", "$100000000", "99999999999999999999",
        "\t3",        "3\t",         "x",          "0x10",
        "$G",         "1e3",         "--1",        "+-1",
        "$ 1",        "3\n",         "١",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        try {
            TextToInt(text);
            ADD_FAILURE() << "accepted";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "'" + std::string(text) + "' is not a valid integer value");
        }
    }
}

TEST(TextToInt, TextWithNulBytesIsReadWhole) {
    // The literal is split because "\02" would be one octal escape. The length is given because
    // the text would otherwise end at the NUL, leaving a valid "1".
    const std::string text("1\0"
                           "2",
                           3);
    try {
        TextToInt(text);
        ADD_FAILURE() << "accepted";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'" + text + "' is not a valid integer value");
    }
}

TEST(IntToText, GivesShortestDecimalText) {
    const struct {
        std::int32_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {12, "12"},
        {-1, "-1"},
        {2147483647, "2147483647"},
        {std::numeric_limits<std::int32_t>::min(), "-2147483648"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IntToText(c.value), c.text);
    }
}

TEST(IntToText, ReadsBackForEveryValueTextToIntAccepts) {
    // Starts one above the lowest value, whose decimal text TextToInt refuses. The counter has 64
    // bits because the last step goes past the 32-bit range.
    for (std::int64_t v = -2147483647; v <= 2147483647; v += 65537 * 7)
        EXPECT_EQ(TextToInt(IntToText(static_cast<std::int32_t>(v))), v);
}

TEST(Cp1252, ReadableTextsBecomeTheCodePagesBytes) {
    EXPECT_EQ("Programmzähler"_cp1252, "Programmz\xE4hler");
    // The expected bytes are split since a hex escape takes in every hex digit after it, and "e"
    // and "b" are such digits.
    EXPECT_EQ("heißen Übung €"_cp1252, "hei\xDF"
                                       "en \xDC"
                                       "bung \x80");
    EXPECT_EQ(""_cp1252, "");
}
