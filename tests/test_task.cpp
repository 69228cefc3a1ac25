// SPDX-License-Identifier: GPL-3.0-or-later
// Task files: cases, ranges, expressions, and the mistakes a teacher can make in them.
#include "RandomExpression.h"
#include "ReferenceChecker.h"
#include "Task.h"

#include <gtest/gtest.h>

#include <random>

using namespace zindel;

namespace {

// The value expected of R4 in the one case of "R1=a R2=b R3=c -> R4=expression".
std::int64_t Value(const std::string& expression, int a = 0, int b = 0, int c = 0) {
    // Builds one task line and lets ReadTask do the reading, so the expression passes through the
    // same steps as one in a file. Registers that are not given start at 0. A mistake in the line
    // leaves as a TaskError and fails the calling test.
    const auto cases = ReadTask("R1=" + std::to_string(a) + " R2=" + std::to_string(b) +
                                " R3=" + std::to_string(c) + " -> R4=" + expression);
    EXPECT_EQ(cases.size(), 1u);
    // R4 is the only register to the right of the arrow, so its pair is the first one.
    return cases.front().expected.front().second;
}

} // namespace

// Two single cases and a line with two ranges show the order: lines as they stand in the file,
// then the combinations within a line.
TEST(Task, TheMultiplicationTaskGivesItsCasesInOrder) {
    const auto cases = ReadTask("# Aufgabe: Multiplizieren\n"
                                "schritte 100000\n"
                                "R1=3 R2=4 -> R3=12\n"
                                "R1=0 R2=5 -> R3=0\n"
                                "R1=0..6 R2=0..6 -> R3=R1*R2 R1=0\n");
    // Seven values for R1 times seven for R2 give the 49.
    ASSERT_EQ(cases.size(), 2u + 49u);
    EXPECT_EQ(cases[0].line, 3);
    // Registers the line does not name start at 0. Registers are counted from 0 in the results, so
    // R3 is index 2 in the pairs below.
    EXPECT_EQ(cases[0].start, (std::array<std::int32_t, 8>{3, 4, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(cases[0].expected, (std::vector<std::pair<int, std::int64_t>>{{2, 12}}));
    EXPECT_EQ(cases[0].stepLimit, 100000u);
    // The first range changes slowest.
    EXPECT_EQ(cases[2].named, (std::vector<std::pair<int, std::int32_t>>{{0, 0}, {1, 0}}));
    EXPECT_EQ(cases[3].named, (std::vector<std::pair<int, std::int32_t>>{{0, 0}, {1, 1}}));
    // A case of the last line has the index 2 + 7 * R1 + R2: R1=1 and R2=0 give 9, and both at 6
    // give 50.
    EXPECT_EQ(cases[9].named, (std::vector<std::pair<int, std::int32_t>>{{0, 1}, {1, 0}}));
    EXPECT_EQ(cases[50].named, (std::vector<std::pair<int, std::int32_t>>{{0, 6}, {1, 6}}));
    // The pairs keep the order written in the line, R3 before R1. R1*R2 uses the start values,
    // hence 36, although R1 itself is expected to end at 0.
    EXPECT_EQ(cases[50].expected, (std::vector<std::pair<int, std::int64_t>>{{2, 36}, {0, 0}}));
    EXPECT_EQ(cases[50].line, 5);
}

// The text mixes what editors leave behind: a byte order mark, both kinds of line end, blanks
// around every sign and a last line without an end. Keywords, registers and function names are
// taken in either case.
TEST(Task, FileFormsCommentsAndStepLimits) {
    const auto cases = ReadTask("\xEF\xBB\xBF"
                                "R1=1 -> R1=1   # without a limit yet\r\n"
                                "\r\n"
                                "   # a comment after blanks\r\n"
                                "SCHRITTE 7\r\n"
                                "r2=-3 -> r2=MAX(R2,-5)\r\n"
                                "Schritte 9\n"
                                "-> R8=0\n"
                                "R1 = 1 .. 2 -> R3 = R1 * 2   R4=min( R1 , 1 )\n"
                                "R2=4..4 -> R2=4");
    ASSERT_EQ(cases.size(), 6u);
    // A step limit holds for the cases after it up to the next limit. The first case stands before
    // any limit and gets the default; the next ones get 7 and then 9.
    EXPECT_EQ(cases[0].stepLimit, kDefaultStepLimit);
    EXPECT_EQ(cases[1].stepLimit, 7u);
    EXPECT_EQ(cases[1].start[1], -3);
    EXPECT_EQ(cases[1].expected.front().second, -3);
    EXPECT_EQ(cases[2].stepLimit, 9u);
    EXPECT_TRUE(cases[2].named.empty());
    // Empty lines and comments count too, and "\r\n" counts as one line end; otherwise this number
    // would not be 7.
    EXPECT_EQ(cases[2].line, 7);
    // This is the second case of the range, R1=2: R3 is 2 * 2 and R4 is min(2, 1).
    EXPECT_EQ(cases[4].expected, (std::vector<std::pair<int, std::int64_t>>{{2, 4}, {3, 1}}));
    EXPECT_EQ(cases[5].named, (std::vector<std::pair<int, std::int32_t>>{{1, 4}})); // one value
}

TEST(Task, SignsTabsAndTheLargestStepLimit) {
    const auto cases = ReadTask("schritte 1000000000000\n"
                                "R1=+3\tR2=-2..+0\t->\tR3=R1+R2\n");
    // The range -2..+0 has the three values -2, -1 and 0, and a plus sign is taken even before 0.
    ASSERT_EQ(cases.size(), 3u);
    EXPECT_EQ(cases[0].stepLimit, 1000000000000u);
    EXPECT_EQ(cases[0].named, (std::vector<std::pair<int, std::int32_t>>{{0, 3}, {1, -2}}));
    EXPECT_EQ(cases[2].named, (std::vector<std::pair<int, std::int32_t>>{{0, 3}, {1, 0}}));
    EXPECT_EQ(cases[2].expected, (std::vector<std::pair<int, std::int64_t>>{{2, 3}}));
    // The lowest value a register holds is a start value too.
    EXPECT_EQ(ReadTask("R1=-2147483647 -> R1=R1").front().expected.front().second, -2147483647);
}

// The bound is met exactly, 1000 times 1000, and the range below 0 shows that the number of values
// counts and not their size. The last case has both ranges at their end: 1000 + 0.
TEST(Task, ALineGivesAtMostAMillionCases) {
    const auto cases = ReadTask("R1=1..1000 R2=-999..0 -> R3=R1+R2");
    ASSERT_EQ(cases.size(), 1000000u);
    EXPECT_EQ(cases.back().named, (std::vector<std::pair<int, std::int32_t>>{{0, 1000}, {1, 0}}));
    EXPECT_EQ(cases.back().expected.front().second, 1000);
    // One more value in either range is too many.
    for (const char* line : {"R1=0..1000 R2=-999..0 -> R3=0", "R1=1..1000 R2=-1000..0 -> R3=0",
                             "R1=0..1000000 -> R3=0"}) {
        SCOPED_TRACE(line);
        // These lines would give 1001000, 1001000 and 1000001 cases. They are refused as a whole
        // and not cut off at the bound.
        EXPECT_THROW(ReadTask(line), TaskError);
    }
}

// Thousands of random expressions, each written with only the parentheses the rules need:
// the task file's reader must find the value of the tree they were written from.
TEST(Task, RandomExpressionsGroupAsTheRulesSay) {
    // The generator has a fixed seed and its sequence is laid down by the standard, so a failure
    // comes back in the next run. Any further draw in the loop changes all the expressions after
    // it.
    std::mt19937 random(19);
    int checked = 0;
    for (int i = 0; i < 4000; ++i) {
        const auto tree = random_expression::Node::Make(random, 1 + i % 5);
        // The ranges are -5 to 9, 0 to 8 and -3 to 3, so negative operands and zero divisors both
        // occur. The remainder is converted to int before the subtraction; in unsigned arithmetic
        // a value below 0 would wrap around to a huge one.
        const int r1 = static_cast<int>(random() % 15) - 5, r2 = static_cast<int>(random() % 9),
                  r3 = static_cast<int>(random() % 7) - 3;
        const auto value = tree->Value(r1, r2, r3);
        if (!value)
            continue; // a division by 0, which the mistakes' table covers
        // Another expected value follows the expression, which checks that the reader ends the
        // expression in the right place and does not run on into R5.
        const std::string line = "R1=" + std::to_string(r1) + " R2=" + std::to_string(r2) +
                                 " R3=" + std::to_string(r3) + " -> R4=" + tree->Text() + " R5=R1";
        SCOPED_TRACE(line);
        const auto cases = ReadTask(line);
        ASSERT_EQ(cases.size(), 1u);
        ASSERT_EQ(cases[0].expected,
                  (std::vector<std::pair<int, std::int64_t>>{{3, *value}, {4, r1}}));
        // The plain reading agrees.
        ASSERT_EQ(reference::Task(line).front().expected,
                  (std::vector<std::pair<int, std::int64_t>>{{4, *value}, {5, r1}}));
        ++checked;
    }
    // Skipped divisions by 0 must not hollow out the test: more than 3000 of the 4000 expressions
    // have to be compared.
    EXPECT_GT(checked, 3000);
}

// Several rows have values that a wrong grouping would miss: 2*3%4 is 6%4 = 2, while 2*(3%4) would
// be 6, and R1/R2*R3 with 7, 2 and 3 is 3*3 = 9, while 7/(2*3) would be 1. The remainder takes the
// sign of the dividend, so -7%2 is -1 and 7%-2 is 1.
TEST(Task, ExpressionsCalculateLikeIntegersTruncatingTowardZero) {
    const struct {
        const char* expression;
        int r1, r2, r3;
        // Wider than a register, because intermediate and expected values may exceed 32 bits:
        // 2147483647 * 2147483647 * 2 is just below the largest 64-bit number.
        std::int64_t value;
    } cases[] = {
        {"R1*R2", 3, 4, 0, 12},
        {"2+3*4", 0, 0, 0, 14},
        {"(2+3)*4", 0, 0, 0, 20},
        {"R1-R2-R3", 10, 3, 2, 5},
        {"-7/2", 0, 0, 0, -3},
        {"-R1+R2", 3, 4, 0, 1},
        {"-R1*R2-1", 3, 4, 0, -13},
        {"R1/R2", -7, 2, 0, -3},
        {"R1%R2", -7, 2, 0, -1},
        {"7%-2", 0, 0, 0, 1},
        {"min(R1,R2)", 3, -4, 0, -4},
        {"max(-R1,2)", 3, 0, 0, 2},
        {"--3", 0, 0, 0, 3},
        {"+R1", 5, 0, 0, 5},
        {"R5", 1, 2, 3, 0},
        {"R1*R2*R3", 2147483647, 2147483647, 2, 9223372028264841218},
        {"1-min(1,max(R1-R2,R2-R1))", 4, 4, 0, 1},
        // Products and sums both group from the left.
        {"100/10/5", 0, 0, 0, 2},
        {"2*3%4", 0, 0, 0, 2},
        {"7-2-1", 0, 0, 0, 4},
        {"R1/R2*R3", 7, 2, 3, 9},
        {"R1%R2*R3", 7, 4, 2, 6},
        {"R1*R2/R3", 7, 2, 3, 4},
        {"R1-R2+R3", 10, 3, 2, 9},
        {"-R1%R2", 7, 4, 0, -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(Value(c.expression, c.r1, c.r2, c.r3), c.value);
    }
}

TEST(Task, MistakesAreNamedWithLineColumnAndWhatToWrite) {
    const struct {
        const char* text;
        // Both count from 1. The column points at what is wrong or, where something is missing,
        // just past the text: "R1=3 R2=4 R3=12" has 15 characters, so the missing arrow is
        // reported in column 16. For a division by 0 or an overflow it is the operator: in
        // R1*R2*R3*R1 the first product still fits into 64 bits and the second does not, which is
        // column 54.
        int line, column;
        // The rest of the message may be reworded without touching this table, as long as its
        // start stays.
        const char* message; // its start
    } cases[] = {
        {"R1=3 -> R9=12", 1, 9, "'R9' gibt es nicht; die Register heißen R1 bis R8"},
        {"R0=3 -> R1=12", 1, 1, "'R0' gibt es nicht"},
        {"R1=3 R2=4 R3=12", 1, 16, "hier fehlt '->'"},
        {"# Aufgabe\nschritte", 2, 9, "nach 'schritte' steht die größte Zahl"},
        {"schritte 0", 1, 10, "die Schrittzahl liegt zwischen 1 und 1000000000000"},
        {"schritte 5 6", 1, 12, "nach 'schritte 5' steht nichts mehr"},
        {"R1=6..0 -> R2=1", 1, 5, "der Bereich 6..0 ist leer; der kleinere Wert steht vorn: 0..6"},
        {"R1=3 -> R2=R1/", 1, 15, "hier fehlt ein Wert"},
        {"R1=0 -> R2=5/R1", 1, 13, "Division durch 0 bei R1=0"},
        {"R1=0..2 -> R2=5%(R1-1)", 1, 16, "Division durch 0 bei R1=1"},
        {"R1=3 -> R2=min(R1)", 1, 18, "min braucht zwei Werte"},
        {"R1=3 -> R2=(R1+1", 1, 17, "hier fehlt ')' zur Klammer in Spalte 12"},
        {"R1=3 -> R2=sqrt(R1)", 1, 12, "unbekanntes Wort 'sqrt'"},
        {"R1=2147483648 -> R2=1", 1, 4, "ein Register hält Zahlen von -2147483647 bis 2147483647"},
        {"R1=-2147483648 -> R2=1", 1, 5, "ein Register hält Zahlen"},
        {"R1=1 R1=2 -> R2=1", 1, 6, "R1 hat in dieser Zeile schon einen Startwert"},
        {"R1=1 -> R2=1 R2=2", 1, 14, "R2 hat in dieser Zeile schon einen erwarteten Wert"},
        {"R1 3 -> R2=1", 1, 1, "nach 'R1' folgt '='"},
        {"R1=x -> R2=1", 1, 4, "nach 'R1=' steht eine Zahl"},
        {"R1=0..999 R2=0..999 R3=0..9 -> R4=0", 1, 25, "diese Zeile ergäbe mehr als 1000000"},
        {"R1=3 -> R2=R1 ** 2", 1, 16, "statt '*' steht hier ein Wert"},
        {"R1=3 -> 12", 1, 9, "rechts von '->' steht ein erwarteter Wert"},
        {"Aufgabe 1", 1, 1, "eine Zeile ist ein Fall wie"},
        {"R1=3 -> R2=99999999999999999999", 1, 12, "die Zahl 99999999999999999999 ist zu groß"},
        {"R1=2147483647 R2=2147483647 R3=2147483647 -> R4=R1*R2*R3*R1", 1, 54,
         "der Wert wird zu groß"},
        {"R1=ä -> R2=1", 1, 4, "unerwartetes Zeichen 'ä'"},
        {"R1=1 -> R2=1\nR1=\xFF", 2, 4, "die Datei ist nicht in UTF-8 geschrieben"},
        // Columns count characters, an umlaut as one.
        {"# Übung für Müller \xFF", 1, 20, "die Datei ist nicht in UTF-8 geschrieben"},
        {"R1=3 -> R2=1 # Größe\xC3", 1, 21, "die Datei ist nicht in UTF-8 geschrieben"},
        {"R1=3 -> R2=Ü", 1, 12, "unerwartetes Zeichen 'Ü'"},
        {"schritte 1000000000001", 1, 10, "die Schrittzahl liegt zwischen 1 und 1000000000000"},
        {"R1=0..1000 R2=-999..0 -> R3=0", 1, 19, "diese Zeile ergäbe mehr als 1000000 Fälle"},
        {"# nur ein Kommentar\n\n", 2, 1, "die Aufgabe hat keinen Fall"},
        // Numbers beyond 32 and 64 bits wherever a number stands.
        {"R9999999999=1 -> R1=1", 1, 1, "'R9999999999' gibt es nicht"},
        {"R1=1 -> R99999999999999999999=1", 1, 9, "'R99999999999999999999' gibt es nicht"},
        {"R1=1 -> R2=R4294967297", 1, 12, "'R4294967297' gibt es nicht"},
        {"R1=4294967296 -> R2=1", 1, 4, "ein Register hält Zahlen"},
        {"R1=0..99999999999999999999 -> R2=1", 1, 7, "ein Register hält Zahlen"},
        {"schritte 9223372036854775808", 1, 10, "die Schrittzahl liegt zwischen"},
        {"R1=1 -> R2=R1*4294967296*4294967296", 1, 25, "der Wert wird zu groß"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            ReadTask(c.text);
            // Reached only when ReadTask accepts the text; without it a mistake that goes
            // unnoticed would pass the test.
            ADD_FAILURE() << "read without a mistake";
        } catch (const TaskError& e) {
            EXPECT_EQ(e.Line(), c.line);
            // Characters are counted, not bytes: in the line with Übung, für and Müller the bad
            // byte is reported in column 20, although the three umlauts put it at the 23rd byte.
            EXPECT_EQ(e.Column(), c.column);
            // rfind with position 0 looks at the very start alone, so this is a test for a prefix.
            // The full message is printed when it fails.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

TEST(Task, CalculationsTooDeepAreRefusedBeforeTheStackOverflows) {
    // Repeats a text n times, which builds nestings far too long to write out.
    const auto times = [](const std::string& text, int n) {
        std::string repeated;
        for (int i = 0; i < n; ++i)
            repeated += text;
        return repeated;
    };
    const std::string start = "R1=3 -> R2="; // the calculation begins in column 12
    const struct {
        std::string text;
        // The first 100 openers or signs are allowed, so the column is that of the 101st: 12 + 100
        // for one character, and 12 + 4 * 100 for "max(" with its four. In a chain the first
        // operator stands in column 14 and the others follow 3 apart, which puts the 200th at 14 +
        // 3 * 199 = 611.
        int column; // of the opener or the operator one too many
    } cases[] = {
        {start + times("(", 100000) + "R1" + times(")", 100000), 12 + 100},
        {start + times("-", 100000) + "R1", 12 + 100},
        {start + times("+", 100000) + "R1", 12 + 100},
        {start + times("max(", 100000) + "R1" + times(",1)", 100000), 12 + 4 * 100},
        // Chains nest the evaluation: R1-R1-… is ((R1-R1)-R1)-…, the 200th operator too deep.
        {start + "R1" + times("-R1", 100000), 14 + 3 * 199},
        {start + "R1" + times("*R1", 100000), 14 + 3 * 199},
    };
    for (const auto& c : cases) {
        // The whole text has 100000 repetitions and would swamp the output, so 20 characters have
        // to name the case.
        SCOPED_TRACE(c.text.substr(0, 20));
        try {
            ReadTask(c.text);
            ADD_FAILURE() << "read without a mistake";
        } catch (const TaskError& e) {
            EXPECT_EQ(e.Line(), 1);
            EXPECT_EQ(e.Column(), c.column);
            // The message is compared in full, because it tells the teacher both bounds.
            EXPECT_STREQ(e.what(), "die Rechnung ist zu tief verschachtelt oder zu lang (mehr als "
                                   "100 Klammern oder Vorzeichen ineinander, mehr als 200 "
                                   "Stufen); schreiben Sie sie kürzer");
        }
    }
    // Up to the bounds, worked out by hand for R1=3.
    EXPECT_EQ(Value(times("(", 100) + "R1" + times(")", 100), 3), 3);
    // An even number of signs cancels out and an odd one leaves a minus, so these two lines also
    // show that no sign is dropped at the bound.
    EXPECT_EQ(Value(times("-", 100) + "R1", 3), 3);
    EXPECT_EQ(Value(times("-", 99) + "R1", 3), -3);
    // With 199 operators there are 200 terms of 3, one operator fewer than the chains refused
    // above.
    EXPECT_EQ(Value("R1" + times("+R1", 199), 3), 600);
}

// UTF-8 as RFC 3629 has it: what a comment may hold, and where the first wrong byte stands.
TEST(Task, OnlyWellFormedUtf8IsTaken) {
    // The rows come from both sides of each boundary: U+D7FF and U+E000 are taken and the
    // surrogates between them are not, and F4 8F BF BF is the last code point while F4 90 80 80 is
    // one beyond. Overlong forms write a character in more bytes than it needs, as C0 AF does for
    // the slash.
    const struct {
        const char* name;
        // The row with "\xC3" and "a" is written as two literals because an escape takes in every
        // hex digit that follows, and "\xC3a" would be read as a single number.
        std::string bytes;
        bool taken;
    } cases[] = {
        {"umlaut", "\xC3\xBC", true},
        {"last before the surrogates, U+D7FF", "\xED\x9F\xBF", true},
        {"first after them, U+E000", "\xEE\x80\x80", true},
        {"U+FFFF", "\xEF\xBF\xBF", true},
        {"emoji, U+1F600", "\xF0\x9F\x98\x80", true},
        {"last of all, U+10FFFF", "\xF4\x8F\xBF\xBF", true},
        {"lead byte F5", "\xF5\x80\x80", false},
        {"lead byte F5 with three continuations", "\xF5\x80\x80\x80", false},
        {"lead byte F7, as if U+1FFFFF", "\xF7\xBF\xBF\xBF", false},
        {"lead byte FF", "\xFF", false},
        {"surrogate U+D800", "\xED\xA0\x80", false},
        {"surrogate U+DFFF", "\xED\xBF\xBF", false},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong two bytes", "\xC1\xBF", false},
        {"overlong three bytes", "\xE0\x80\x80", false},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", false},
        {"continuation alone", "\x80", false},
        {"cut short", "\xE2\x82", false},
        {"ASCII where a continuation belongs",
         "\xC3"
         "a",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In a comment after a case, at column 10 of line 2.
        const std::string text = "R1=1 -> R1=1\n# \xC3\xA4rger: " + c.bytes + "\n";
        try {
            // The bytes stand in a comment, which has no meaning for the task, so a refusal shows
            // that the encoding is checked over the whole text and not just where cases stand.
            ReadTask(text);
            EXPECT_TRUE(c.taken);
        } catch (const TaskError& e) {
            EXPECT_FALSE(c.taken);
            EXPECT_EQ(e.Line(), 2);
            // The ä before the bytes takes two bytes but one column, so the sequence begins in
            // column 10. That is where the mistake is reported even if a later byte is at fault:
            // for E2 82 cut short by the line end, it is the place of E2.
            EXPECT_EQ(e.Column(), 10);
            EXPECT_EQ(std::string(e.what()), "die Datei ist nicht in UTF-8 geschrieben; speichern "
                                             "Sie sie im Editor als UTF-8");
        }
    }
}
