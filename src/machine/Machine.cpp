// SPDX-License-Identifier: GPL-3.0-or-later
#include "Machine.h"

#include "Convert.h"
#include "Cp1252.h"
#include "Exceptions.h"

namespace zindel {

namespace {

// The value of a register after one more match: refuses to pass the largest value that a
// register text can hold.
std::int32_t Incremented(int reg, std::int32_t value) {
    if (value == kRegisterMax)
        FailRegisterAboveRange(reg);
    return value + 1;
}

} // namespace

void FailNoSuchRow(std::int32_t row) {
    throw ERangeError("Zeile " + IntToText(row) +
                      " gibt es nicht; der Programmzähler muss auf eine Zeile von 1 bis 31 "
                      "zeigen"_cp1252);
}

void FailNoSuchRegister(std::int32_t reg) {
    throw ERangeError("Register " + IntToText(reg) +
                      " gibt es nicht; die Register heißen 1 bis 8"_cp1252);
}

void FailRegisterAboveRange(int reg) {
    throw ERangeError("Register " + IntToText(reg) + " kann nicht über "_cp1252 +
                      IntToText(kRegisterMax) + " steigen");
}

void FailRegisterBelowRange(int reg) {
    throw ERangeError("Register " + IntToText(reg) + " kann nicht unter " +
                      IntToText(kRegisterMin) + " fallen");
}

Instruction Decode(const std::string& text) {
    if (text == "inc")
        return Instruction::Inc;
    if (text == "dec")
        return Instruction::Dec;
    if (text == "isz")
        return Instruction::Isz;
    if (text == "stp")
        return Instruction::Stp;
    return Instruction::Jmp;
}

int Machine::RegisterOperand(int row) const {
    const std::int32_t n = TextToInt(view_.CellText(OperandCell(row)));
    if (n < 1 || n > kRegisters)
        FailNoSuchRegister(n);
    return n;
}

Instruction Machine::ExecuteStep() {
    const std::int32_t row = ProgramCounter;
    if (row < 1 || row > kRows)
        FailNoSuchRow(row);
    view_.MovePointer(0, row);

    // Each instruction reads and checks everything before it changes anything, so a failed
    // step leaves the machine as it was, with the pointer beside the failing row.
    const Instruction instruction = Decode(view_.CellText(InstructionCell(row)));
    switch (instruction) {
    case Instruction::Jmp:
        ProgramCounter = TextToInt(view_.CellText(OperandCell(row)));
        break;
    case Instruction::Stp:
        break;
    case Instruction::Inc: {
        const int n = RegisterOperand(row);
        const std::int32_t next = Incremented(n, TextToInt(view_.RegisterText(n)));
        ++ProgramCounter;
        view_.DrawMatch(n, next);
        view_.SetRegisterText(n, IntToText(next));
        break;
    }
    case Instruction::Dec: {
        const int n = RegisterOperand(row);
        const std::int32_t v = TextToInt(view_.RegisterText(n));
        if (v <= kRegisterMin)
            FailRegisterBelowRange(n);
        ++ProgramCounter;
        view_.EraseMatch(n, v);
        view_.SetRegisterText(n, IntToText(v - 1));
        break;
    }
    case Instruction::Isz: {
        const int n = RegisterOperand(row);
        const bool empty = TextToInt(view_.RegisterText(n)) == 0;
        ProgramCounter += empty ? 2 : 1;
        break;
    }
    }
    return instruction;
}

void Machine::AddMatch(int reg) {
    const std::int32_t v = Incremented(reg, TextToInt(view_.RegisterText(reg)));
    view_.SetRegisterText(reg, IntToText(v));
    view_.DrawMatch(reg, v);
}

void Machine::Reset() {
    for (int reg = 1; reg <= kRegisters; ++reg)
        view_.SetRegisterText(reg, "0");
    ProgramCounter = 1;
    view_.MovePointer(0, 1);
}

} // namespace zindel
