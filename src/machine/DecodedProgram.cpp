// SPDX-License-Identifier: GPL-3.0-or-later
#include "DecodedProgram.h"

#include "Convert.h"
#include "Exceptions.h"

namespace zindel {

namespace {

// A run that nobody watches.
struct Unobserved {
    void RegisterChanged(int, std::int32_t, std::int32_t, MachineObserver::Cause) {}
};

bool OutsideTheRows(std::int32_t pc) {
    return static_cast<std::uint32_t>(pc) - 1 >= static_cast<std::uint32_t>(kRows);
}

} // namespace

DecodedProgram::DecodedProgram() {
    for (int r = 1; r <= kRows; ++r)
        DecodeRow(r, {}, {});
}

DecodedProgram::DecodedProgram(const std::function<std::string(int cell)>& cellText) {
    for (int r = 1; r <= kRows; ++r)
        DecodeRow(r, cellText(InstructionCell(r)), cellText(OperandCell(r)));
}

void DecodedProgram::DecodeRow(int r, const std::string& instruction, const std::string& operand) {
    Row& row = rows_[static_cast<std::size_t>(r - 1)];
    row = Row{};
    const Instruction word = row.word = Decode(instruction);
    if (word == Instruction::Stp) {
        row.action = Action::Stop; // its operand is never read
        return;
    }
    // The step converts the operand first, and checks the register number next; a row that
    // fails keeps the failure's message for the step that runs it.
    const std::optional<std::int32_t> value = ReadInt(operand);
    if (!value) {
        row.convertError = true;
        row.message = NotAnIntegerMessage(operand);
        return;
    }
    row.value = *value;
    if (word == Instruction::Jmp) {
        row.action = Action::Jump;
        return;
    }
    if (row.value < 1 || row.value > kRegisters) {
        row.message = NoSuchRegisterMessage(row.value);
        return;
    }
    row.value -= 1;
    row.action = word == Instruction::Inc   ? Action::Inc
                 : word == Instruction::Dec ? Action::Dec
                                            : Action::Isz;
}

void DecodedProgram::Fail(const Row& row) {
    if (row.convertError)
        throw EConvertError(row.message);
    throw ERangeError(row.message);
}

// One row executed: everything is checked before anything changes. Gives whether it was "stp".
// Inlined in every build: it is the inner loop of a run, which a call per step slows several
// times where the compiler optimises nothing.
template <class Observer>
[[gnu::always_inline]] inline bool
DecodedProgram::Execute(const Row& row, std::int32_t& pc,
                        std::array<std::int32_t, kRegisters>& registers, Observer& observer) {
    using Cause = MachineObserver::Cause;
    switch (row.action) {
    case Action::Jump:
        pc = row.value;
        return false;
    case Action::Stop:
        return true;
    case Action::Inc: {
        std::int32_t& reg = registers[static_cast<std::size_t>(row.value)];
        if (reg == kRegisterMax)
            FailRegisterAboveRange(row.value + 1);
        ++reg;
        ++pc;
        observer.RegisterChanged(row.value + 1, reg - 1, reg, Cause::Step);
        return false;
    }
    case Action::Dec: {
        std::int32_t& reg = registers[static_cast<std::size_t>(row.value)];
        if (reg <= kRegisterMin)
            FailRegisterBelowRange(row.value + 1);
        --reg;
        ++pc;
        observer.RegisterChanged(row.value + 1, reg + 1, reg, Cause::Step);
        return false;
    }
    case Action::Isz:
        pc += registers[static_cast<std::size_t>(row.value)] == 0 ? 2 : 1;
        return false;
    case Action::Fail:
        break;
    }
    Fail(row);
}

Instruction DecodedProgram::Step(State& state, MachineObserver& observer) const {
    if (OutsideTheRows(state.programCounter))
        FailNoSuchRow(state.programCounter);
    observer.PointerMoved(state.programCounter);
    const Row& row = rows_[static_cast<std::size_t>(state.programCounter - 1)];
    Execute(row, state.programCounter, state.registers, observer);
    ++state.steps;
    return row.word;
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

    Unobserved nobody;
    for (; steps < maxSteps; ++steps) {
        if (OutsideTheRows(pc))
            FailNoSuchRow(pc);
        if (Execute(rows_[static_cast<std::size_t>(pc - 1)], pc, regs, nobody)) {
            ++steps;
            return true;
        }
    }
    return false;
}

} // namespace zindel
