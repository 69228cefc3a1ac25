// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Instructions.h"
#include "MachineObserver.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace zindel {

// The one engine: a program whose rows are read and converted ahead, each row again whenever
// one of its texts changes, so that a step is a jump through a table. A row that cannot be
// read keeps its failure, which the step that executes the row raises, with the message the
// conversion gave: a text counts from the next step that reads it, as if it were read then.
class DecodedProgram {
public:
    // Every row with an empty instruction and an empty operand.
    DecodedProgram();
    explicit DecodedProgram(const std::function<std::string(int cell)>& cellText);

    void DecodeRow(int row, const std::string& instruction, const std::string& operand);

    // A run's machine: the counter and the registers.
    struct State {
        std::int32_t programCounter = 1;
        std::array<std::int32_t, kRegisters> registers{};
        std::uint64_t steps = 0; // executed so far; a failed step does not count
    };

    // Executes the row the counter names and gives its instruction, telling the observer where
    // the pointer stands and which register changed. Throws ERangeError before anything when the
    // counter names no row; otherwise the pointer is placed first, and a failure after that
    // (EConvertError for an operand that is no number, ERangeError for a register that does
    // not exist or would leave its range) leaves the state as it was.
    Instruction Step(State& state, MachineObserver& observer) const;

    // Steps, unobserved, until one executes "stp" (and gives true) or state.steps reaches
    // maxSteps (and gives false). Throws what Step throws, with the state as the failed step
    // left it.
    bool Run(State& state, std::uint64_t maxSteps) const;

private:
    enum class Action : std::uint8_t { Jump, Stop, Inc, Dec, Isz, Fail };
    struct Row {
        Action action = Action::Fail;
        Instruction word = Instruction::Jmp;
        std::int32_t value = 0;    // the jump's target, or the register's index from 0
        bool convertError = false; // for Fail: EConvertError, else ERangeError
        std::string message;       // for Fail
    };

    template <class Observer>
    static bool Execute(const Row& row, std::int32_t& pc,
                        std::array<std::int32_t, kRegisters>& registers, Observer& observer);
    [[noreturn]] static void Fail(const Row& row);

    std::array<Row, kRows> rows_;
};

} // namespace zindel
