// SPDX-License-Identifier: GPL-3.0-or-later
#include "Check.h"

#include "Convert.h"
#include "Cp1252.h"
#include "Csv.h"
#include "DecodedProgram.h"
#include "Exceptions.h"
#include "PosixFile.h"
#include "ProgramFile.h"
#include "Utf8.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace zindel {

namespace {

// Runs a task's cases on a set of programs and turns the outcomes into text. CheckPrograms reads
// and decodes the sources on the calling thread, one Program each; worker threads then draw
// stretches of cases from one shared counter, and after the last join the records become
// ProgramResults in the order of the sources. While threads run, the decoded program is only read,
// passed is atomic, and failures is touched under lock. AddPart merges results of separate
// stretches of cases. CheckReport and CheckTable both walk the results through InOrder, which
// slips in the participants without a program.
struct Program {
    std::optional<DecodedProgram> decoded; // none when the file could not be read
    std::string unreadable;                // why, in UTF-8
    std::atomic<int> passed{0};
    std::mutex lock;                                           // for the failures
    std::vector<std::pair<std::size_t, std::string>> failures; // the first ones by case
};

// How many of a file's first bytes tell a program from what is clearly none.
constexpr std::size_t kLookedAt = 8000;

// Why bytes that begin so are clearly no program: a ZIP file (a download or a folder packed
// instead of the program), or binary data, which a NUL byte shows as it does to grep and git.
std::optional<std::string> NoProgramIn(std::string_view start) {
    // Cut here, so that a file's whole content and its first bytes alone get the same verdict.
    start = start.substr(0, kLookedAt);
    // The second signature is that of an empty archive. Tested before the NUL byte, which ZIP
    // headers usually hold too, so that the more exact reason wins.
    if (start.starts_with("PK\x03\x04") || start.starts_with("PK\x05\x06"))
        return "kein Programm, sondern eine ZIP-Datei";
    if (start.find('\0') != std::string_view::npos)
        return "kein Programm, sondern Binärdaten (etwa ein Bild oder ein Dokument)";
    return std::nullopt;
}

// The first bytes of a program file.
std::string StartOf(const std::string& path) {
    InputFile file(path);
    std::string start(kLookedAt, '\0');
    std::size_t got = 0;
    for (std::size_t n;
         got < start.size() && (n = file.Read(start.data() + got, start.size() - got)) > 0;)
        got += n;
    // A shorter file leaves zero bytes behind what was read; uncut, NoProgramIn would take them
    // for binary data.
    start.resize(got);
    return start;
}

// Runs one case; gives "" when it passes, else what went wrong.
std::string Run(const DecodedProgram& program, const TaskCase& c) {
    // Fresh for each case, so that threads share nothing but the constant program. It stands
    // outside the try block because the handler still needs the program counter.
    DecodedProgram::State state;
    state.registers = c.start;
    try {
        if (!program.Run(state, c.stepLimit))
            return StartValues(c) + ": hält nicht nach " + std::to_string(c.stepLimit) +
                   (c.stepLimit == 1 ? " Schritt" : " Schritten");
    } catch (const Exception& e) {
        std::string what = StartValues(c) + ": " + Cp1252ToUtf8(e.Message());
        // The row is named only when the counter lies within the table, 1 to kRows.
        if (state.programCounter >= 1 && state.programCounter <= kRows)
            what += " (Zeile " + std::to_string(state.programCounter) + ")";
        return what;
    }
    // Only the registers the task names are compared; the others may hold anything. With none
    // named, halting is enough to pass.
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

// Keeps the failures with the lowest case indices, in whatever order the threads bring them. With
// 4, 9 and 20 kept, case 30 is dropped, while case 7 goes in and pushes 20 out. The list stays
// sorted, so its last entry is the one to beat.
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

// A table cell for a spreadsheet, as text whatever it begins with.
std::string Cell(const std::string& text) {
    return CsvText(text, ';', true);
}

} // namespace

// The cases count of whole is left as it is. Unless unreadable is set, failures and failedCases
// must be equally long, as they are paired by position.
void AddPart(ProgramResult& whole, const ProgramResult& part, int firstCase) {
    whole.passed += part.passed;
    // A program that cannot be read says why once, whatever part of the cases it missed.
    if (part.unreadable || whole.unreadable) {
        // Only the first unreadable part brings its reason. It replaces the failures gathered so
        // far and belongs to no case, hence the cleared indices.
        if (!whole.unreadable)
            whole.failures = part.failures;
        whole.unreadable = true;
        whole.failedCases.clear();
        return;
    }
    std::vector<std::pair<int, std::string>> failures;
    for (std::size_t i = 0; i < whole.failures.size(); ++i)
        failures.emplace_back(whole.failedCases[i], std::move(whole.failures[i]));
    // A part counts from its own first case: with firstCase 32, its failing case 5 becomes case
    // 37.
    for (std::size_t i = 0; i < part.failures.size(); ++i)
        failures.emplace_back(firstCase + part.failedCases[i], part.failures[i]);
    std::sort(failures.begin(), failures.end());
    // Cutting after the sort loses nothing that should be shown, because each side already carries
    // its own lowest failing cases.
    if (failures.size() > kShownFailures)
        failures.resize(kShownFailures);
    whole.failures.clear();
    whole.failedCases.clear();
    for (auto& [index, failure] : failures) {
        whole.failedCases.push_back(index);
        whole.failures.push_back(std::move(failure));
    }
}

bool CheckReadsWithin(std::string_view start) {
    // Fewer bytes than NoProgramIn looks at could still change its verdict.
    if (start.size() < kLookedAt)
        return false;
    if (NoProgramIn(start))
        return true;
    ProgramReader reader(start);
    for (int line = 0; line < kCells; ++line)
        reader.ReadLine();
    // If the lines run up to the end of these bytes, the last one may go on behind them, so the
    // answer is no.
    return !reader.ReachedEnd();
}

std::vector<ProgramResult> CheckPrograms(const std::vector<TaskCase>& cases,
                                         const std::vector<std::string>& files,
                                         CheckProgress& progress) {
    std::vector<ProgramSource> sources;
    for (const std::string& file : files)
        sources.push_back({file, file, std::nullopt, -1, ""});
    return CheckPrograms(cases, sources, progress);
}

std::vector<ProgramResult> CheckPrograms(const std::vector<TaskCase>& cases,
                                         const std::vector<ProgramSource>& sources,
                                         CheckProgress& progress) {
    // Held by pointer, because a Program has a mutex and an atomic and cannot be moved when the
    // vector grows.
    std::vector<std::unique_ptr<Program>> programs;
    for (const ProgramSource& source : sources) {
        auto program = std::make_unique<Program>();
        try {
            // One slot more than kCells, so that kCells itself is a valid index.
            std::array<std::string, kCells + 1> cells;
            const auto setCell = [&](int cell, std::string text) { cells[cell] = std::move(text); };
            // A link is turned down before anything is opened; the path is read only when the
            // source brings no content.
            const auto none =
                source.link ? std::optional<std::string>(
                                  "kein Programm, sondern ein Verweis auf eine andere Datei")
                            : NoProgramIn(source.content ? *source.content : StartOf(source.path));
            if (none)
                program->unreadable = *none;
            else if (source.content)
                DecodeProgram(*source.content, setCell);
            else
                LoadProgram(source.path, setCell);
            // An Exception thrown while loading or decoding leaves decoded empty, which is what
            // marks the program unreadable later on.
            if (!none)
                program->decoded.emplace([&](int cell) { return cells[cell]; });
        } catch (const Exception& e) {
            program->unreadable = "Datei nicht lesbar: " + Cp1252ToUtf8(e.Message());
        }
        programs.push_back(std::move(program));
    }
    // Counts the cases of unreadable programs too; the workers add those stretches as done without
    // running them, so the two numbers meet.
    progress.casesInAll = cases.size() * programs.size();

    // Pieces of work: a program and a stretch of its cases; every core takes the next piece.
    constexpr std::size_t kPiece = 16;
    // Rounded up: 40 cases make (40 + 15) / 16 = 3 pieces, the last with 8 cases. Without cases
    // there are no pieces, and the division by this number below is never reached.
    const std::size_t piecesPerProgram = (cases.size() + kPiece - 1) / kPiece;
    std::atomic<std::size_t> next{0};
    const std::size_t pieces = piecesPerProgram * programs.size();
    // A failure in one thread, such as memory running out, stops the others and is thrown
    // again once all have ended: an exception that leaves a thread ends the program.
    std::exception_ptr failed;
    std::mutex failedLock;
    const auto work = [&] {
        try {
            // The atomic increment hands each piece to a single thread.
            for (std::size_t piece; (piece = next++) < pieces;) {
                // With 40 cases, so 3 pieces a program, piece 7 belongs to program 7 / 3 = 2 and
                // starts at case 7 % 3 * 16 = 16, ending before case 32.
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
        } catch (...) {
            // The other threads finish the piece in hand and then find none left. If several fail,
            // the last one stored is thrown.
            next = pieces;
            const std::lock_guard lock(failedLock);
            failed = std::current_exception();
        }
    };
    // hardware_concurrency may give 0 when the number is unknown.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> helpers;
    // Reserved before the first thread starts: growth that threw later would destroy joinable
    // threads, which ends the program.
    helpers.reserve(cores - 1);
    // A thread that cannot start leaves its share to those that did, and to this one.
    try {
        for (unsigned i = 1; i < cores; ++i)
            helpers.emplace_back(work);
    } catch (const std::system_error&) {
    }
    work();
    // After the joins the records and failed can be read without their locks.
    for (std::thread& helper : helpers)
        helper.join();
    if (failed)
        std::rethrow_exception(failed);

    std::vector<ProgramResult> results;
    for (std::size_t p = 0; p < programs.size(); ++p) {
        ProgramResult r;
        r.name = sources[p].label;
        r.cases = static_cast<int>(cases.size());
        r.passed = programs[p]->passed;
        r.unreadable = !programs[p]->decoded;
        // The reason takes a place in failures but none in failedCases.
        if (r.unreadable)
            r.failures.push_back(programs[p]->unreadable);
        for (auto& [index, failure] : programs[p]->failures) {
            r.failures.push_back(std::move(failure));
            r.failedCases.push_back(static_cast<int>(index));
        }
        results.push_back(std::move(r));
    }
    return results;
}

namespace {

// The participants without a program, each after the programs that come before them.
template <class Line>
void InOrder(const std::vector<ProgramResult>& results, const Submissions& submissions,
             const std::function<void(const ProgramResult&)>& program, Line&& participant) {
    std::vector<const Participant*> without;
    for (const Participant& p : submissions.participants)
        if (p.programs.empty())
            without.push_back(&p);
    // Stable, so that participants with the same position keep the order they were given in.
    std::stable_sort(
        without.begin(), without.end(),
        [](const Participant* a, const Participant* b) { return a->before < b->before; });
    auto next = without.begin();
    // Goes one step past the last result, for participants who come after all programs: with 2
    // results, before may be 0, 1 or 2. A larger value would match no step.
    for (std::size_t i = 0; i <= results.size(); ++i) {
        for (; next != without.end() && (*next)->before == i; ++next)
            participant(**next);
        if (i < results.size())
            program(results[i]);
    }
}

} // namespace

std::string NoProgram(const Participant& participant) {
    if (participant.unreadable)
        return "Ordner nicht lesbar, nichts geprüft";
    if (participant.others.empty())
        return "kein Programm abgegeben";
    std::string text = "kein Programm abgegeben, nur ";
    for (std::size_t i = 0; i < participant.others.size(); ++i)
        text += (i ? ", " : "") + participant.others[i];
    return text;
}

// With neither results nor participants this is true as long as the submissions are complete.
bool AllPassed(const std::vector<ProgramResult>& results, const Submissions& submissions) {
    return submissions.complete &&
           std::all_of(results.begin(), results.end(),
                       [](const auto& r) { return !r.unreadable && r.passed == r.cases; }) &&
           std::none_of(submissions.participants.begin(), submissions.participants.end(),
                        [](const Participant& p) { return p.programs.empty(); });
}

std::string CheckReport(const std::vector<ProgramResult>& results, int cases,
                        const Submissions& submissions) {
    std::string text;
    int allPassed = 0;
    InOrder(
        results, submissions,
        [&](const ProgramResult& r) {
            text += ShownOnTerminal(r.name) + ": " + std::to_string(r.passed) + "/" +
                    std::to_string(r.cases) + " bestanden\n";
            for (const std::string& failure : r.failures)
                text += "  " + ShownOnTerminal(failure) + "\n";
            // Without cases an unreadable program has 0 of 0, so comparing the numbers alone would
            // count it as passed.
            allPassed += !r.unreadable && r.passed == r.cases;
        },
        [&](const Participant& p) {
            text += ShownOnTerminal(p.label) + ": " + ShownOnTerminal(NoProgram(p)) + "\n";
        });
    // The total is over programs; participants without one appear above but are not counted.
    text += "Zusammen: " + std::to_string(allPassed) + " von " + std::to_string(results.size()) +
            (results.size() == 1 ? " Programm" : " Programmen") +
            (allPassed == 1 ? " besteht" : " bestehen") + " alle " + std::to_string(cases) +
            (cases == 1 ? " Fall.\n" : " Fälle.\n");
    return text;
}

std::string CheckTable(const std::vector<ProgramResult>& results, int cases,
                       const Submissions& submissions) {
    // With a byte order mark, spreadsheets read the umlauts as UTF-8.
    std::string table = "\xEF\xBB\xBF"
                        "Datei;Bestanden;Fälle;Erster Fehler\r\n";
    InOrder(
        results, submissions,
        [&](const ProgramResult& r) {
            // Only the failure with the lowest case index, or the reason a file was unreadable,
            // fits the one column.
            table += Cell(r.name) + ";" + std::to_string(r.passed) + ";" + std::to_string(r.cases) +
                     ";" + Cell(r.failures.empty() ? std::string() : r.failures.front()) + "\r\n";
        },
        [&](const Participant& p) {
            table +=
                Cell(p.label) + ";0;" + std::to_string(cases) + ";" + Cell(NoProgram(p)) + "\r\n";
        });
    return table;
}

} // namespace zindel
