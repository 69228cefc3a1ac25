// SPDX-License-Identifier: GPL-3.0-or-later
#include "DecodedProgram.h"

#include "Convert.h"
#include "Exceptions.h"

namespace zindel {

DecodedProgram::DecodedProgram(const std::function<std::string(int cell)>& cellText) {
    for (int r = 1; r <= kRows; ++r) {
        Row& row = rows_[static_cast<std::size_t>(r - 1)];
        const Instruction instruction = Decode(cellText(InstructionCell(r)));
        if (instruction == Instruction::Stp) {
            row.action = Action::Stop; // its operand is never read
            continue;
        }
        // The step converts the operand first, and checks the register number next.
        try {
            row.value = TextToInt(cellText(OperandCell(r)));
            if (instruction == Instruction::Jmp) {
                row.action = Action::Jump;
                continue;
            }
            if (row.value < 1 || row.value > kRegisters)
                FailNoSuchRegister(row.value);
        } catch (const EConvertError& e) {
            row.convertError = true;
            row.message = e.Message();
            continue;
        } catch (const ERangeError& e) {
            row.message = e.Message();
            continue;
        }
        row.value -= 1;
        row.action = instruction == Instruction::Inc   ? Action::Inc
                     : instruction == Instruction::Dec ? Action::Dec
                                                       : Action::Isz;
    }
}

void DecodedProgram::Fail(const Row& row) {
    if (row.convertError)
        throw EConvertError(row.message);
    throw ERangeError(row.message);
}

bool DecodedProgram::Run(State& state, std::uint64_t maxSteps) const {
    // The hot loop works on locals; they go back into the state however it ends.
    std::int32_t pc = state.programCounter;
    std::array<std::int32_t, kRegisters> regs = state.registers;
    std::uint64_t steps = state.steps;
    struct WriteBack {
        State& to;
        const std::int32_t& pc;
        const std::array<std::int32_t, kRegisters>& regs;
        const std::uint64_t& steps;
        ~WriteBack() {
            to.programCounter = pc;
            to.registers = regs;
            to.steps = steps;
        }
    } writeBack{state, pc, regs, steps};

    for (; steps < maxSteps; ++steps) {
        if (static_cast<std::uint32_t>(pc) - 1 >= static_cast<std::uint32_t>(kRows))
            FailNoSuchRow(pc);
        const Row& row = rows_[static_cast<std::size_t>(pc - 1)];
        switch (row.action) {
        case Action::Jump:
            pc = row.value;
            break;
        case Action::Stop:
            ++steps;
            return true;
        case Action::Inc: {
            std::int32_t& reg = regs[static_cast<std::size_t>(row.value)];
            if (reg == kRegisterMax)
                FailRegisterAboveRange(row.value + 1);
            ++reg;
            ++pc;
            break;
        }
        case Action::Dec: {
            std::int32_t& reg = regs[static_cast<std::size_t>(row.value)];
            if (reg <= kRegisterMin)
                FailRegisterBelowRange(row.value + 1);
            --reg;
            ++pc;
            break;
        }
        case Action::Isz:
            pc += regs[static_cast<std::size_t>(row.value)] == 0 ? 2 : 1;
            break;
        case Action::Fail:
            Fail(row);
        }
    }
    return false;
}

} // namespace zindel
