// SPDX-License-Identifier: GPL-3.0-or-later
// The one engine, as the window steps it and as a checker runs it, against the rules written
// out plainly: the fuzz target's kept inputs replayed, and seeded random programs that reach
// every corner.
#include "EngineAgainstReference.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

using namespace zindel;

TEST(Engine, EveryKeptFuzzInputRunsAsTheRulesSay) {
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZINDEL_CORPUS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(engine_check::Compare(
                      engine_check::FromBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                              bytes.size()),
                      3000),
                  "");
        ++inputs;
    }
    EXPECT_GE(inputs, 100);
}

namespace {

// A program of the kind a pupil writes, with now and then a slip of every kind: a word in
// capitals, an operand that is no number or names no register, a jump off the grid, a register
// at the end of its range.
engine_check::Start RandomProgram(std::mt19937& random) {
    const auto pick = [&](int n) { return static_cast<int>(random() % unsigned(n)); };
    const auto percent = [&](int p) { return pick(100) < p; };
    static const char* const kOddWords[] = {"", "Inc", " jmp", "stp ", "JMP", "isz\t"};
    static const char* const kNoRegister[] = {"0", "9", "-1", "x", "", "3 ", "2147483647"};
    static const char* const kOtherForms[] = {" 3", "+3", "$8", "03", "$1"};
    static const char* const kOffTheGrid[] = {
        "0", "32", "33", "-1", "1000", "$FFFFFFFF", "2147483647", "-2147483647", "jmp"};
    engine_check::Start start;
    for (std::int32_t& reg : start.registers) {
        constexpr std::int32_t kEdges[] = {kRegisterMax, kRegisterMax - 1, kRegisterMin,
                                           kRegisterMin + 1};
        reg = percent(6) ? kEdges[pick(4)] : pick(4) - percent(10);
    }
    start.programCounter = percent(85) ? 1 : percent(80) ? 1 + pick(kRows) : pick(3) * 16;
    for (reference::Row& row : start.rows) {
        std::string word, operand;
        const int kind = pick(100);
        word = kind < 22   ? "inc"
               : kind < 44 ? "dec"
               : kind < 64 ? "isz"
               : kind < 86 ? "jmp"
               : kind < 95 ? "stp"
                           : kOddWords[pick(6)];
        if (word == "inc" || word == "dec" || word == "isz")
            operand = percent(90)   ? std::to_string(1 + pick(kRegisters))
                      : percent(50) ? kNoRegister[pick(7)]
                                    : kOtherForms[pick(5)];
        else if (word != "stp" || percent(30))
            operand = percent(92) ? std::to_string(1 + pick(kRows)) : kOffTheGrid[pick(9)];
        row = {word, operand};
    }
    return start;
}

} // namespace

TEST(Engine, RandomProgramsRunAsTheRulesSayIntoEveryCorner) {
    std::mt19937 random(20261215);
    engine_check::Reached reached;
    for (int program = 0; program < 4000; ++program) {
        const engine_check::Start start = RandomProgram(random);
        const int maxSteps = 1 + static_cast<int>(random() % 400);
        const std::string difference = engine_check::Compare(start, maxSteps, &reached);
        ASSERT_EQ(difference, "") << "program " << program;
    }
    // The programs went everywhere a slip could hide.
    for (int row = 1; row <= kRows; ++row)
        EXPECT_TRUE(reached.rows.count(row)) << "row " << row << " never ran";
    for (int reg = 1; reg <= kRegisters; ++reg)
        EXPECT_TRUE(reached.registers.count(reg)) << "register " << reg << " never changed";
    for (const char* ending : {"stp", "limit", "EConvertError", "ERangeError"})
        EXPECT_TRUE(reached.endings.count(ending)) << "no run ended with " << ending;
    EXPECT_TRUE(reached.outsideTheRows);
    EXPECT_TRUE(reached.haltedPastABadRow);
}
