// SPDX-License-Identifier: GPL-3.0-or-later
#include "Machine.h"

#include "Convert.h"

namespace zindel {

Machine::Machine(const DecodedProgram::State& start) : state_(start) {
    cells_[Index(InstructionCell(1))] = "stp";
    for (int row = 1; row <= kRows; ++row)
        cells_[Index(RowNumberCell(row))] = IntToText(row);
    program_.DecodeRow(1, Cell(InstructionCell(1)), Cell(OperandCell(1)));
}

void Machine::SetCell(int cell, std::string text) {
    std::string& stored = cells_[Index(cell)];
    // The step never reads the row numbers.
    if (stored != text && cell < RowNumberCell(1)) {
        stored = std::move(text);
        const int row = RowOfCell(cell);
        program_.DecodeRow(row, Cell(InstructionCell(row)), Cell(OperandCell(row)));
    } else {
        stored = std::move(text);
    }
    // Told even when the bytes stay: a front end may show more than they hold (a character
    // the code page has not, shown until the cell is replaced), and a load replaces it all.
    broadcast_.CellChanged(cell);
}

void Machine::AddMatch(int reg) {
    std::int32_t& value = state_.registers[Index(reg)];
    if (value == kRegisterMax)
        FailRegisterAboveRange(reg);
    ++value;
    broadcast_.RegisterChanged(reg, value - 1, value, MachineObserver::Cause::CountButton);
}

void Machine::Reset() {
    for (int reg = 1; reg <= kRegisters; ++reg) {
        std::int32_t& value = state_.registers[Index(reg)];
        const std::int32_t from = value;
        value = 0;
        broadcast_.RegisterChanged(reg, from, 0, MachineObserver::Cause::Reset);
    }
    state_.programCounter = 1;
    broadcast_.PointerMoved(1);
}

void Machine::Broadcast::CellChanged(int cell) {
    for (MachineObserver* observer : to_)
        observer->CellChanged(cell);
}

void Machine::Broadcast::RegisterChanged(int reg, std::int32_t from, std::int32_t to, Cause cause) {
    for (MachineObserver* observer : to_)
        observer->RegisterChanged(reg, from, to, cause);
}

void Machine::Broadcast::PointerMoved(int row) {
    for (MachineObserver* observer : to_)
        observer->PointerMoved(row);
}

} // namespace zindel
