// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Machine.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace zindel {

// A program decoded once, for hosts whose cells cannot change during a run, such as a program
// file checked without a window: every row's instruction and operand are read and converted
// ahead, so a step is a jump through a table. Steps give exactly what Machine::ExecuteStep
// gives, the same counter, registers and failures with the same messages, many times faster.
class DecodedProgram {
public:
    explicit DecodedProgram(const std::function<std::string(int cell)>& cellText);

    // A run's machine: registers hold values, as their texts would.
    struct State {
        std::int32_t programCounter = 1;
        std::array<std::int32_t, kRegisters> registers{};
        std::uint64_t steps = 0; // executed so far; a failed step does not count
    };

    // Executes steps until one executes "stp" (and gives true) or state.steps reaches maxSteps
    // (and gives false). Throws what ExecuteStep throws, with the state as the failed step
    // left it: unchanged.
    bool Run(State& state, std::uint64_t maxSteps) const;

private:
    enum class Action : std::uint8_t { Jump, Stop, Inc, Dec, Isz, Fail };
    struct Row {
        Action action = Action::Fail;
        std::int32_t value = 0;    // the jump's target, or the register's index from 0
        bool convertError = false; // for Fail: EConvertError, else ERangeError
        std::string message;       // for Fail
    };

    [[noreturn]] static void Fail(const Row& row);

    std::array<Row, kRows> rows_;
};

} // namespace zindel
