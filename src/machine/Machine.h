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

// What the machine needs of whoever shows it. The cells and the register texts live in the
// view; the machine reads them at the moment it needs them and keeps no copy.
class MachineView {
public:
    virtual ~MachineView() = default;
    virtual std::string CellText(int cell) const = 0;    // 1 to kCells
    virtual std::string RegisterText(int reg) const = 0; // 1 to kRegisters
    virtual void SetRegisterText(int reg, const std::string& text) = 0;
    virtual void MovePointer(int offset, int row) = 0;   // row 1 to kRows
    virtual void DrawMatch(int reg, std::int32_t k) = 0; // reg 1 to kRegisters
    virtual void EraseMatch(int reg, std::int32_t k) = 0;
};

// The five instruction words; every other text is executed as a jump.
enum class Instruction { Jmp, Inc, Dec, Isz, Stp };

// The instruction that a cell text names: exact, case-sensitive comparison.
Instruction Decode(const std::string& text);

// The failures of a step, with their messages; the step and the decoded program raise the same.
[[noreturn]] void FailNoSuchRow(std::int32_t row);      // ERangeError
[[noreturn]] void FailNoSuchRegister(std::int32_t reg); // ERangeError
[[noreturn]] void FailRegisterAboveRange(int reg);      // ERangeError
[[noreturn]] void FailRegisterBelowRange(int reg);      // ERangeError

// The range a register text can hold: TextToInt reads no decimal text below -2147483647.
inline constexpr std::int32_t kRegisterMax = 2147483647;
inline constexpr std::int32_t kRegisterMin = -kRegisterMax;

// The register machine: its counter, the instruction step, the manual increment of a register
// and the reset.
class Machine {
public:
    explicit Machine(MachineView& view) : view_(view) {}

    // Executes the row ProgramCounter names and gives the instruction it executed. Throws
    // EConvertError when a text cannot be read, and ERangeError when the counter names no row,
    // the operand names no register or a register would leave the range its text can hold. A
    // failed step changes no register and draws nothing; messages are Windows-1252 texts like
    // the cells.
    Instruction ExecuteStep();

    // One more match in a register, as a click on its count button puts it there: the text is
    // written first and the match painted after, where the step paints first.
    void AddMatch(int reg);

    // Every register to "0", the counter to row 1 and the pointer beside it.
    void Reset();

    std::int32_t ProgramCounter = 1;

private:
    int RegisterOperand(int row) const;

    MachineView& view_;
};

} // namespace zindel
