// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A run as zindel-run prints it, for a terminal and for the checker's page alike: with --trace a
// line a step, "step=S row=R "BEFEHL" "OPERAND" W1 ... W8" with the registers after the step,
// and at the end "steps=S pc=P r1=W1 ... r8=W8".
#include "DecodedProgram.h"

#include <cstdint>
#include <functional>
#include <string>

namespace zindel {

// Runs as DecodedProgram::Run does, until "stp" (true) or maxSteps (false), and gives a line for
// each of the first tracedSteps steps to traced; the steps after them run untraced. cellText
// gives a cell's text in code page 1252, as the program holds it. Throws what Run throws, with
// the state as the failed step left it and no line for that step.
bool RunTraced(const DecodedProgram& program, const std::function<std::string(int cell)>& cellText,
               DecodedProgram::State& state, std::uint64_t maxSteps, std::uint64_t tracedSteps,
               const std::function<void(const std::string& line)>& traced);

// The line after a run, without its line break.
std::string EndOfRun(const DecodedProgram::State& state);

} // namespace zindel
