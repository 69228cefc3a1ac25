// SPDX-License-Identifier: GPL-3.0-or-later
#include "Check.h"

#include "Convert.h"
#include "Cp1252.h"
#include "DecodedProgram.h"
#include "Exceptions.h"
#include "ProgramFile.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace zindel {

namespace {

struct Program {
    std::optional<DecodedProgram> decoded; // none when the file could not be read
    std::string unreadable;                // why, in UTF-8
    std::atomic<int> passed{0};
    std::mutex lock;                                           // for the failures
    std::vector<std::pair<std::size_t, std::string>> failures; // the first ones by case
};

// Runs one case; gives "" when it passes, else what went wrong.
std::string Run(const DecodedProgram& program, const TaskCase& c) {
    DecodedProgram::State state;
    state.registers = c.start;
    try {
        if (!program.Run(state, c.stepLimit))
            return StartValues(c) + ": hält nicht nach " + std::to_string(c.stepLimit) +
                   (c.stepLimit == 1 ? " Schritt" : " Schritten");
    } catch (const Exception& e) {
        std::string what = StartValues(c) + ": " + Cp1252ToUtf8(e.Message());
        if (state.programCounter >= 1 && state.programCounter <= kRows)
            what += " (Zeile " + std::to_string(state.programCounter) + ")";
        return what;
    }
    const bool right = std::all_of(c.expected.begin(), c.expected.end(), [&](const auto& e) {
        return state.registers[static_cast<std::size_t>(e.first)] == e.second;
    });
    if (right)
        return "";
    std::vector<std::pair<int, std::int64_t>> got;
    for (const auto& [reg, value] : c.expected)
        got.emplace_back(reg, state.registers[static_cast<std::size_t>(reg)]);
    return StartValues(c) + ": erwartet " + RegisterValues(c.expected) + ", erhalten " +
           RegisterValues(got);
}

void Note(Program& program, std::size_t index, std::string failure) {
    const std::lock_guard lock(program.lock);
    auto& kept = program.failures;
    if (kept.size() == kShownFailures && index > kept.back().first)
        return;
    kept.emplace_back(index, std::move(failure));
    std::sort(kept.begin(), kept.end());
    if (kept.size() > kShownFailures)
        kept.pop_back();
}

// The quoted form of a table cell for a spreadsheet.
std::string Cell(const std::string& text) {
    if (text.find_first_of(";\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

} // namespace

std::vector<ProgramResult> CheckPrograms(const std::vector<TaskCase>& cases,
                                         const std::vector<std::string>& files,
                                         CheckProgress& progress) {
    std::vector<std::unique_ptr<Program>> programs;
    for (const std::string& file : files) {
        auto program = std::make_unique<Program>();
        try {
            std::array<std::string, kCells + 1> cells;
            LoadProgram(file, [&](int cell, std::string text) { cells[cell] = std::move(text); });
            program->decoded.emplace([&](int cell) { return cells[cell]; });
        } catch (const Exception& e) {
            program->unreadable = "Datei nicht lesbar: " + Cp1252ToUtf8(e.Message());
        }
        programs.push_back(std::move(program));
    }
    progress.casesInAll = cases.size() * programs.size();

    // Pieces of work: a program and a stretch of its cases; every core takes the next piece.
    constexpr std::size_t kPiece = 16;
    const std::size_t piecesPerProgram = (cases.size() + kPiece - 1) / kPiece;
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t piece; (piece = next++) < piecesPerProgram * programs.size();) {
            Program& program = *programs[piece / piecesPerProgram];
            const std::size_t first = piece % piecesPerProgram * kPiece;
            const std::size_t last = std::min(first + kPiece, cases.size());
            if (program.decoded) {
                for (std::size_t i = first; i < last; ++i) {
                    std::string failure = Run(*program.decoded, cases[i]);
                    if (failure.empty())
                        ++program.passed;
                    else
                        Note(program, i, std::move(failure));
                }
            }
            progress.casesDone += last - first;
        }
    };
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < cores; ++i)
        helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers)
        helper.join();

    std::vector<ProgramResult> results;
    for (std::size_t p = 0; p < programs.size(); ++p) {
        ProgramResult r;
        r.name = files[p];
        r.cases = static_cast<int>(cases.size());
        r.passed = programs[p]->passed;
        r.unreadable = !programs[p]->decoded;
        if (r.unreadable)
            r.failures.push_back(programs[p]->unreadable);
        for (auto& [index, failure] : programs[p]->failures)
            r.failures.push_back(std::move(failure));
        results.push_back(std::move(r));
    }
    return results;
}

std::string CheckReport(const std::vector<ProgramResult>& results) {
    std::string text;
    int allPassed = 0;
    for (const ProgramResult& r : results) {
        text += r.name + ": " + std::to_string(r.passed) + "/" + std::to_string(r.cases) +
                " bestanden\n";
        for (const std::string& failure : r.failures)
            text += "  " + failure + "\n";
        allPassed += !r.unreadable && r.passed == r.cases;
    }
    const int cases = results.empty() ? 0 : results.front().cases;
    text += "Zusammen: " + std::to_string(allPassed) + " von " + std::to_string(results.size()) +
            (results.size() == 1 ? " Programm" : " Programmen") +
            (allPassed == 1 ? " besteht" : " bestehen") + " alle " + std::to_string(cases) +
            (cases == 1 ? " Fall.\n" : " Fälle.\n");
    return text;
}

std::string CheckTable(const std::vector<ProgramResult>& results) {
    // With a byte order mark, spreadsheets read the umlauts as UTF-8.
    std::string table = "\xEF\xBB\xBF"
                        "Datei;Bestanden;Fälle;Erster Fehler\r\n";
    for (const ProgramResult& r : results)
        table += Cell(r.name) + ";" + std::to_string(r.passed) + ";" + std::to_string(r.cases) +
                 ";" + Cell(r.failures.empty() ? std::string() : r.failures.front()) + "\r\n";
    return table;
}

} // namespace zindel
