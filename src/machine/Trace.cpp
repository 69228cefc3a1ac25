// SPDX-License-Identifier: GPL-3.0-or-later
#include "Trace.h"

#include "Cp1252.h"

#include <algorithm>

namespace zindel {

namespace {

// Runs a program in two phases over one shared state: step by step with a line for each, then the
// rest in a single call. The step count in the state is a running total, and both phases measure
// their limits against it. Registers writes the values for the step lines and, with names, for the
// closing line.
std::string Registers(const DecodedProgram::State& state, bool named) {
    std::string text;
    for (int reg = 1; reg <= kRegisters; ++reg) {
        text += ' ';
        if (named)
            text += 'r' + std::to_string(reg) + '=';
        text += std::to_string(state.registers[static_cast<std::size_t>(reg - 1)]);
    }
    return text;
}

} // namespace

bool RunTraced(const DecodedProgram& program, const std::function<std::string(int cell)>& cellText,
               DecodedProgram::State& state, std::uint64_t maxSteps, std::uint64_t tracedSteps,
               const std::function<void(const std::string& line)>& traced) {
    // With 10 steps done, a limit of 12 and 5 to trace, tracing ends at 12. The subtraction is
    // unsigned, so state.steps must not exceed maxSteps on entry.
    const std::uint64_t tracedUntil = state.steps + std::min(tracedSteps, maxSteps - state.steps);
    while (state.steps < tracedUntil) {
        // Kept before the step, which moves the counter on; the line names the row that was
        // executed.
        const std::int32_t row = state.programCounter;
        const bool halted = program.Run(state, state.steps + 1);
        traced("step=" + std::to_string(state.steps) + " row=" + std::to_string(row) + " \"" +
               Cp1252ToUtf8(cellText(InstructionCell(row))) + "\" \"" +
               Cp1252ToUtf8(cellText(OperandCell(row))) + "\"" + Registers(state, false));
        if (halted)
            return true;
    }
    return program.Run(state, maxSteps);
}

std::string EndOfRun(const DecodedProgram::State& state) {
    return "steps=" + std::to_string(state.steps) + " pc=" + std::to_string(state.programCounter) +
           Registers(state, true);
}

} // namespace zindel
