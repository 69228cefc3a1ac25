#pragma once

#include <chrono>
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

// The register machine: its counter and run flag, the instruction step and the reset.
class Machine {
public:
    explicit Machine(MachineView& view) : view_(view) {}

    // Executes the row ProgramCounter names. Throws EConvertError when a text cannot be read,
    // and ERangeError when the counter names no row, the operand names no register or a
    // register would leave the range its text can hold. A failed step changes no register and
    // draws nothing; messages are Windows-1252 texts like the cells.
    void ExecuteStep();

    // Every register to "0", the counter to row 1 and the pointer beside it. The run flag
    // stays as it is.
    void Reset();

    std::int32_t ProgramCounter = 1;
    bool Running = false;

private:
    int RegisterOperand(int row) const;

    MachineView& view_;
};

// The value of register reg after one more match: refuses to pass the largest value that a
// register text can hold. The step and the manual increment share the rule.
std::int32_t Incremented(int reg, std::int32_t value);

// Whether a tick of the run timer executes a step. While a failure report is open, and for a
// grace period after it closed, ticks step no more: so a row that keeps failing never stacks
// reports, and the pupil has time to click "Stopp" or correct the cell.
class RunGate {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kGrace{1500};

    bool StepDue(bool running, Clock::time_point now) const {
        return running && openReports_ == 0 && now >= resumeAt_;
    }
    void ReportOpened() { ++openReports_; }
    void ReportClosed(Clock::time_point now) {
        --openReports_;
        resumeAt_ = now + kGrace;
    }

private:
    int openReports_ = 0;
    Clock::time_point resumeAt_{};
};

} // namespace zindel
