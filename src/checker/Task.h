// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A task that a teacher sets, as a plain text file: cases of start values and the register
// values expected once the program has halted.
//
//   # Aufgabe: Multiplizieren
//   schritte 100000
//   R1=3 R2=4 -> R3=12
//   R1=0..6 R2=0..6 -> R3=R1*R2 R1=0
#include "Instructions.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zindel {

// A mistake in a task file, at a line and a column (both from 1, columns in characters), with
// a German message that says what to write instead.
class TaskError : public std::runtime_error {
public:
    TaskError(int line, int column, const std::string& message)
        : std::runtime_error(message), line_(line), column_(column) {}
    int Line() const { return line_; }
    int Column() const { return column_; }

private:
    int line_, column_;
};

struct TaskCase {
    std::array<std::int32_t, kRegisters> start{};       // registers not named start at 0
    std::vector<std::pair<int, std::int32_t>> named;    // the start values the line names
    std::vector<std::pair<int, std::int64_t>> expected; // register and value, once halted
    std::uint64_t stepLimit = 0;
    int line = 0;
};

// "R1=3 R2=4" for registers, numbered from 0, and their values.
template <class Value>
std::string RegisterValues(const std::vector<std::pair<int, Value>>& values) {
    std::string text;
    for (const auto& [reg, value] : values)
        text += (text.empty() ? "R" : " R") + std::to_string(reg + 1) + "=" + std::to_string(value);
    return text;
}

// A case's start values as the line names them, for messages about the case.
inline std::string StartValues(const TaskCase& c) {
    return c.named.empty() ? std::string("ohne Startwerte") : RegisterValues(c.named);
}

inline constexpr std::uint64_t kDefaultStepLimit = 1000000;
inline constexpr std::uint64_t kMostCasesPerLine = 1000000;

// The cases of a task file, every range spread out and every expectation worked out. Throws
// TaskError. The text is UTF-8, with or without a byte order mark; lines end with LF or CR LF.
std::vector<TaskCase> ReadTask(std::string_view text);

} // namespace zindel
