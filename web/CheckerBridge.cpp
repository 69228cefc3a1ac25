// SPDX-License-Identifier: GPL-3.0-or-later
// The class checker as the page sees it: the task, what the class handed in as the browser read
// it, the worksheet, and the results in the words and bytes of zindel-run pruefen. The page
// reads the files and the ZIP files; everything that is decided about them is decided here, by
// the checker's own rules.
#include "Check.h"
#include "Cp1252.h"
#include "Exceptions.h"
#include "Json.h"
#include "ProgramFile.h"
#include "SubmissionRules.h"
#include "Task.h"
#include "Trace.h"
#include "Utf8.h"
#include "Worksheet.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zindel {

namespace {

// The faults of a ZIP file that the page meets while it reads one, by the names it uses.
const std::pair<std::string_view, ArchiveFault> kFaults[] = {
    {"NoZip", ArchiveFault::NoZip},         {"MultiDisk", ArchiveFault::MultiDisk},
    {"Truncated", ArchiveFault::Truncated}, {"UnknownMethod", ArchiveFault::UnknownMethod},
    {"Encrypted", ArchiveFault::Encrypted}, {"Memory", ArchiveFault::Memory},
    {"Damaged", ArchiveFault::Damaged},
};

ArchiveFault FaultNamed(std::string_view name) {
    for (const auto& [faultName, fault] : kFaults)
        if (faultName == name)
            return fault;
    return ArchiveFault::Damaged;
}

// One check: the task, then the inputs in the order the page gives them, then the worksheet.
struct Check {
    std::vector<TaskCase> cases;
    SubmissionRules rules;
    std::string zip;                                      // the ZIP file whose members come now
    std::vector<ArchiveMember> members;                   // its members so far
    std::string folder;                                   // the folder whose files come now
    std::vector<SubmissionRules::ListedFile> folderFiles; // its files so far
    std::optional<Submissions> submissions;
    std::optional<Worksheet> worksheet;
    // What workers checked, by program: the result of the parts so far, and of how many cases.
    std::vector<ProgramResult> results;
    std::vector<std::size_t> casesTaken;
    ProgramResult part;                 // the part whose failures come now
    std::vector<ProgramResult> checked; // every program's, once the check ran
};

std::unique_ptr<Check> check;
std::unique_ptr<Check> finished; // the last check that ran, whose programs can be traced
std::string input;  // bytes the page writes for the next call
std::string name;   // the name the next call is about
std::string output; // text or bytes the page reads after a call

// How many of a case's first steps a trace shows.
constexpr std::uint64_t kTracedSteps = 200;

// A program's result as JSON: {"passed", "unreadable", "failures", "failedCases"}.
void ResultJson(JsonWriter& json, const ProgramResult& r) {
    json.Open('{').Name("passed").Number(r.passed).Name("unreadable").Number(r.unreadable);
    json.Name("failures").Open('[');
    for (const std::string& failure : r.failures)
        json.String(failure);
    json.Close(']').Name("failedCases").Open('[');
    for (const int index : r.failedCases)
        json.Number(index);
    json.Close(']').Close('}');
}

// Whether a program has a failing case to trace: it could be read and failed one.
bool Traceable(const ProgramResult& r) {
    return !r.unreadable && !r.failedCases.empty();
}

// The submissions, once all inputs are in.
Submissions& Gathered() {
    if (!check->submissions)
        check->submissions = check->rules.Take();
    return *check->submissions;
}

} // namespace

} // namespace zindel

using namespace zindel;

extern "C" {

// A buffer of size bytes for the page to write the argument of the next call into.
EMSCRIPTEN_KEEPALIVE char* zc_input(int size) {
    input.assign(static_cast<std::size_t>(size), '\0');
    return input.data();
}
EMSCRIPTEN_KEEPALIVE const char* zc_output() {
    return output.data();
}
EMSCRIPTEN_KEEPALIVE int zc_output_size() {
    return static_cast<int>(output.size());
}
// The input, in UTF-8, names what the next call is about: a file, a folder, a ZIP file.
EMSCRIPTEN_KEEPALIVE void zc_name() {
    name = input;
}

// A new check with the task in the input. Gives 0 and {"cases": N}, or 1 and the mistake as
// {"line", "column", "message"} in the output.
EMSCRIPTEN_KEEPALIVE int zc_task() {
    check = std::make_unique<Check>();
    try {
        check->cases = ReadTask(input);
    } catch (const TaskError& e) {
        output = JsonWriter()
                     .Open('{')
                     .Name("line")
                     .Number(e.Line())
                     .Name("column")
                     .Number(e.Column())
                     .Name("message")
                     .String(e.what())
                     .Close('}')
                     .Text();
        return 1;
    }
    output = JsonWriter()
                 .Open('{')
                 .Name("cases")
                 .Number(static_cast<int>(check->cases.size()))
                 .Close('}')
                 .Text();
    return 0;
}

// A program file given on its own, its bytes in the input.
EMSCRIPTEN_KEEPALIVE void zc_file() {
    check->rules.GivenFile(name, input);
}

// A folder given: its name now, then its files with their paths from its name on, then the end.
EMSCRIPTEN_KEEPALIVE void zc_folder() {
    check->folder = name;
    check->folderFiles.clear();
}
EMSCRIPTEN_KEEPALIVE void zc_folder_file() {
    check->folderFiles.push_back({name, input});
}
EMSCRIPTEN_KEEPALIVE void zc_folder_end() {
    check->rules.ListedFolder(check->folder, std::move(check->folderFiles));
    check->folderFiles.clear();
}

// A ZIP file: its name, then its members in the archive's order, then the end.
EMSCRIPTEN_KEEPALIVE void zc_zip() {
    check->zip = name;
    check->members.clear();
}
// Whether the page is to read a member's bytes, by its name in the input.
EMSCRIPTEN_KEEPALIVE int zc_zip_wants() {
    return WantedMember(input);
}
// A member named by zc_name; its bytes in the input where it was read.
EMSCRIPTEN_KEEPALIVE void zc_zip_member(int read, int link) {
    check->members.push_back(
        {name, read || link ? std::optional<std::string>(link ? "" : input) : std::nullopt,
         link != 0});
}
EMSCRIPTEN_KEEPALIVE void zc_zip_end() {
    check->rules.Archive(check->zip, std::move(check->members));
    check->members.clear();
}
// Why the ZIP file, or its member named by zc_name, cannot be taken: the fault's name in the
// input ("NoZip", "Truncated", "Encrypted", ..., or "MemberTooLarge" and "TooLarge" for the
// bounds). The message is in the output; the check cannot go on.
EMSCRIPTEN_KEEPALIVE void zc_zip_refusal(int member) {
    if (input == "TooLarge")
        output = ArchiveTooLarge(check->zip);
    else if (input == "MemberTooLarge")
        output = MemberTooLarge(check->zip, name);
    else if (member)
        output = MemberRefusal(check->zip, name, FaultNamed(input));
    else
        output = ArchiveRefusal(check->zip, FaultNamed(input));
}
// The bounds in bytes, as {"file", "all"} on unpacking and {"task", "worksheet"} on the files
// read whole.
EMSCRIPTEN_KEEPALIVE void zc_bounds() {
    output = JsonWriter()
                 .Open('{')
                 .Name("file")
                 .Number(static_cast<int>(kMostBytesPerFile))
                 .Name("all")
                 .Number(static_cast<int>(kMostBytesInAll))
                 .Name("task")
                 .Number(static_cast<int>(kTaskFile.most))
                 .Name("worksheet")
                 .Number(static_cast<int>(kWorksheetFile.most))
                 .Close('}')
                 .Text();
}
// The message for the task (0) or the worksheet (1) named by zc_name, when it is larger than
// its bound.
EMSCRIPTEN_KEEPALIVE void zc_too_large(int worksheet) {
    output = TooLarge(name, worksheet ? kWorksheetFile : kTaskFile);
}
// Whether the start of a program file in the input is all of it the check reads.
EMSCRIPTEN_KEEPALIVE int zc_reads_within() {
    return CheckReadsWithin(input) ? 1 : 0;
}

// The worksheet named by zc_name, its bytes in the input, for the submissions given so far.
// Gives 0, or 1 with the refusal in the output.
EMSCRIPTEN_KEEPALIVE int zc_worksheet() {
    try {
        check->worksheet.emplace(WorksheetFor(name, input, Gathered()));
    } catch (const WorksheetError& e) {
        output = e.what();
        return 1;
    }
    return 0;
}

// How many programs the inputs hold, once all are in.
EMSCRIPTEN_KEEPALIVE int zc_program_count() {
    return static_cast<int>(Gathered().programs.size());
}

// A program of the inputs, for a worker: its bytes in the output. Gives 1 for a link, whose
// target was never read.
EMSCRIPTEN_KEEPALIVE int zc_program(int program) {
    const ProgramSource& source = Gathered().programs[static_cast<std::size_t>(program)];
    output = source.content.value_or("");
    return source.link ? 1 : 0;
}

// Checks the program whose bytes are in the input (a link for link 1) against the task's cases
// from first up to last, as a worker does its share; the output is the result as JSON, the
// failing cases counted from first.
EMSCRIPTEN_KEEPALIVE void zc_check_content(int link, int first, int last) {
    const std::vector<TaskCase> cases(check->cases.begin() + first, check->cases.begin() + last);
    CheckProgress progress;
    const ProgramResult r =
        CheckPrograms(cases, {ProgramSource{"", "", input, -1, "", link != 0}}, progress)[0];
    JsonWriter json;
    ResultJson(json, r);
    output = json.Text();
}

// The result of a part of a program's cases as a worker gave it: first its failures one by
// one, each in the input with its case counted from the part's first, then the counts.
EMSCRIPTEN_KEEPALIVE void zc_take_failure(int index) {
    check->part.failures.push_back(input);
    check->part.failedCases.push_back(index);
}
EMSCRIPTEN_KEEPALIVE void zc_take_result(int program, int first, int last, int passed,
                                          int unreadable) {
    const Submissions& submissions = Gathered();
    const auto p = static_cast<std::size_t>(program);
    check->results.resize(submissions.programs.size());
    check->casesTaken.resize(submissions.programs.size());
    ProgramResult& whole = check->results[p];
    whole.name = submissions.programs[p].label;
    whole.cases = static_cast<int>(check->cases.size());
    check->part.passed = passed;
    check->part.unreadable = unreadable != 0;
    AddPart(whole, check->part, first);
    check->casesTaken[p] += static_cast<std::size_t>(last - first);
    check->part = {};
}

// Runs the check, but for the programs whose every case the workers checked. The output is JSON:
// "warnings" as zindel-run writes them to its standard error (marked for a terminal, each with its
// full stop), "report" and "table" as its standard output without and with --csv, "pupils" with
// a row for each pupil (the program that counts by its index), and with a worksheet "filled"
// (the copy's bytes, as --ausgabe writes them). The check is over then; its programs can still
// be traced.
EMSCRIPTEN_KEEPALIVE void zc_run() {
    Submissions& submissions = Gathered();
    check->results.resize(submissions.programs.size());
    check->casesTaken.resize(submissions.programs.size());
    const auto byWorkers = [](std::size_t p) {
        return check->casesTaken[p] == check->cases.size() && !check->cases.empty();
    };
    std::vector<ProgramSource> unchecked;
    for (std::size_t p = 0; p < submissions.programs.size(); ++p)
        if (!byWorkers(p))
            unchecked.push_back(submissions.programs[p]);
    CheckProgress progress;
    std::vector<ProgramResult> checked = CheckPrograms(check->cases, unchecked, progress);
    std::vector<ProgramResult>& results = check->checked;
    results.clear();
    for (std::size_t p = 0, next = 0; p < submissions.programs.size(); ++p)
        results.push_back(byWorkers(p) ? std::move(check->results[p]) : std::move(checked[next++]));
    check->results.clear();
    check->casesTaken.clear();
    const int cases = static_cast<int>(check->cases.size());
    JsonWriter json;
    json.Open('{').Name("warnings").Open('[');
    for (const std::string& warning : submissions.warnings)
        json.String(ShownOnTerminal(warning) + ".");
    json.Close(']');
    json.Name("report").String(CheckReport(results, cases, submissions));
    json.Name("table").String(CheckTable(results, cases, submissions));
    // A row a pupil: a participant's program that counts, with the grade where the worksheet
    // has them; a program that no participant handed in on its own. The row's program is -1
    // for a participant who handed in none.
    const auto row = [&](const std::string& pupil, int passed, const std::string& file,
                         const std::string& failure, int program) {
        json.Open('{').Name("name").String(pupil).Name("passed").Number(passed);
        json.Name("cases").Number(cases).Name("file").String(file);
        json.Name("failure").String(failure).Name("program").Number(program);
        const bool traceable =
            program >= 0 && Traceable(results[static_cast<std::size_t>(program)]);
        json.Name("traceable").Number(traceable ? 1 : 0);
    };
    const auto gradings = Gradings(submissions, results, cases);
    json.Name("pupils").Open('[');
    for (const Grading& g : gradings) {
        const auto participant =
            std::find_if(submissions.participants.begin(), submissions.participants.end(),
                         [&g](const Participant& p) { return p.number == g.number; });
        row(participant->label, g.passed, g.file, g.file.empty() ? g.noProgram : g.failure,
            g.program);
        if (check->worksheet)
            if (const auto grade = check->worksheet->Grade(g))
                json.Name("grade").String(*grade);
        json.Close('}');
    }
    for (std::size_t i = 0; i < results.size(); ++i) {
        const ProgramResult& r = results[i];
        if (submissions.programs[i].participant < 0) {
            row(r.name, r.passed, r.name, r.failures.empty() ? "" : r.failures.front(),
                static_cast<int>(i));
            json.Close('}');
        }
    }
    json.Close(']');
    if (check->worksheet)
        json.Name("filled").String(check->worksheet->Filled(gradings));
    output = json.Close('}').Text();
    finished = std::move(check);
}

// The program of the last check, by its index, in its first failing case: {"name", "rows" (31
// rows of instruction and operand, as the grid shows them), "failure", "lines" (the first steps
// as zindel-run --trace prints them), "error" (what the failing step says, as on zindel-run's
// standard error), "end" (the line after the run), "steps" (how many ran) and "pc" (the row the
// counter names then)}. Gives 1 for a program that passed or could not be read.
EMSCRIPTEN_KEEPALIVE int zc_trace(int program) {
    if (!finished)
        return 1;
    const auto p = static_cast<std::size_t>(program);
    const ProgramResult& r = finished->checked.at(p);
    if (!Traceable(r))
        return 1;
    const TaskCase& c = finished->cases.at(static_cast<std::size_t>(r.failedCases.front()));
    std::array<std::string, kCells + 1> cells;
    DecodeProgram(finished->submissions->programs[p].content.value(),
                  [&](int cell, std::string text) { cells[cell] = std::move(text); });
    const auto cellText = [&](int cell) { return cells[cell]; };
    const DecodedProgram decoded(cellText);

    JsonWriter json;
    json.Open('{').Name("name").String(r.name).Name("rows").Open('[');
    for (int row = 1; row <= kRows; ++row)
        json.Open('[')
            .String(Cp1252ToUtf8(cells[InstructionCell(row)]))
            .String(Cp1252ToUtf8(cells[OperandCell(row)]))
            .Close(']');
    json.Close(']');
    json.Name("failure").String(r.failures.front()).Name("lines").Open('[');
    DecodedProgram::State state;
    state.registers = c.start;
    try {
        RunTraced(decoded, cellText, state, c.stepLimit, kTracedSteps,
                  [&](const std::string& line) { json.String(line); });
        json.Close(']');
    } catch (const Exception& e) {
        json.Close(']').Name("error").String(ShownOnTerminal(Cp1252ToUtf8(e.Message())) + ".");
    }
    json.Name("end").String(EndOfRun(state)).Name("steps").Number(state.steps);
    json.Name("pc").Number(state.programCounter);
    output = json.Close('}').Text();
    return 0;
}

} // extern "C"
