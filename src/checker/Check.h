// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Checking programs against a task: every case of the task runs on every program, on all
// cores, each program decoded once.
#include "Submissions.h"
#include "Task.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zindel {

struct ProgramResult {
    std::string name; // as the caller named it
    int passed = 0;
    int cases = 0;
    bool unreadable = false;
    // The first failing cases in the task's order, at most kShownFailures, in UTF-8.
    std::vector<std::string> failures;
    // The failing cases' indices among the cases, one a failure, for a program that was read.
    std::vector<int> failedCases{};
};

inline constexpr std::size_t kShownFailures = 3;

// What a check has done so far, for a progress line.
struct CheckProgress {
    std::atomic<std::uint64_t> casesDone{0};
    std::atomic<std::uint64_t> casesInAll{0};
};

// Checks each program against the cases, in the order given; a program that cannot be read
// passes no case.
std::vector<ProgramResult> CheckPrograms(const std::vector<TaskCase>& cases,
                                         const std::vector<ProgramSource>& programs,
                                         CheckProgress& progress);
std::vector<ProgramResult> CheckPrograms(const std::vector<TaskCase>& cases,
                                         const std::vector<std::string>& files,
                                         CheckProgress& progress);

// Adds to a program's result that of a part of the cases, the part's first case being
// firstCase: its passed cases, and of the failing ones of both the first.
void AddPart(ProgramResult& whole, const ProgramResult& part, int firstCase);

// Whether checking a program file reads no more of it than these first bytes: as much as
// tells a program from what is clearly none, and its lines. A host that has the start of a
// large file need not read the rest.
bool CheckReadsWithin(std::string_view start);

// The lines of a check for a terminal, or as one table for a spreadsheet. A participant who
// handed in no program has a line of their own where their files would be.
std::string CheckReport(const std::vector<ProgramResult>& results, int cases,
                        const Submissions& submissions = {});
std::string CheckTable(const std::vector<ProgramResult>& results, int cases,
                       const Submissions& submissions = {});

// What a participant without a program handed in, in German: "kein Programm abgegeben, nur
// bild.png".
std::string NoProgram(const Participant& participant);

// Whether every program passed every case, every participant handed in a program and no folder
// was left out.
bool AllPassed(const std::vector<ProgramResult>& results, const Submissions& submissions);

} // namespace zindel
