// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

namespace zindel {

inline constexpr int kRows = 31;
inline constexpr int kRegisters = 8;
inline constexpr int kCells = 3 * kRows;

// The program table is numbered column by column: row r's cells are these.
constexpr int InstructionCell(int row) {
    return row;
}
constexpr int OperandCell(int row) {
    return row + kRows;
}
constexpr int RowNumberCell(int row) {
    return row + 2 * kRows;
}
// The row a cell belongs to, whatever its column.
constexpr int RowOfCell(int cell) {
    return (cell - 1) % kRows + 1;
}

// The five instruction words; every other text is executed as a jump.
enum class Instruction { Jmp, Inc, Dec, Isz, Stp };

// The instruction that a cell text names: exact, case-sensitive comparison.
Instruction Decode(const std::string& text);

// The failures of a step, with their messages.
[[noreturn]] void FailNoSuchRow(std::int32_t row);   // ERangeError
std::string NoSuchRegisterMessage(std::int32_t reg); // ERangeError's, kept by the decoding
[[noreturn]] void FailRegisterAboveRange(int reg);   // ERangeError
[[noreturn]] void FailRegisterBelowRange(int reg);   // ERangeError

// The range a register can hold: the one its decimal text can be read back from, since
// TextToInt reads no decimal text below -2147483647.
inline constexpr std::int32_t kRegisterMax = 2147483647;
inline constexpr std::int32_t kRegisterMin = -kRegisterMax;

} // namespace zindel
