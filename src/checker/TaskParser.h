// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The grammar of a task file, one method a rule:
//
//   file        := { line }      with at least one case
//   line        := [ steps | case ] [ comment ]
//   steps       := 'schritte' number
//   case        := { start } '->' { expectation }
//   start       := register '=' value [ '..' value ]
//   value       := [ '+' | '-' ] number
//   expectation := register '=' sum
//   sum         := product { ( '+' | '-' ) product }
//   product     := factor { ( '*' | '/' | '%' ) factor }
//   factor      := number | register | ( '-' | '+' ) factor | '(' sum ')' | call
//   call        := ( 'min' | 'max' ) '(' sum ',' sum ')'
#include "TaskExpression.h"
#include "TaskLexer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zindel::task {

// A start value, or a range of them.
struct Start {
    int reg;
    std::int32_t from, to;
};

// A case line as written, before its ranges are spread out.
struct CaseLine {
    int line = 0;
    std::uint64_t stepLimit = 0;
    std::vector<Start> starts;
    std::vector<std::pair<int, Expression>> expectations;
};

// Reads the lines of a task file, in UTF-8 without a byte order mark. Throws TaskError, also
// when no line is a case.
std::vector<CaseLine> ParseTask(std::string_view text);

} // namespace zindel::task
