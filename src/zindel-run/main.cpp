// SPDX-License-Identifier: GPL-3.0-or-later
// zindel-run: runs a program file without a window, or checks programs against a task.
#include "Check.h"
#include "Convert.h"
#include "Cp1252.h"
#include "DecodedProgram.h"
#include "Exceptions.h"
#include "FileFailure.h"
#include "OutputFile.h"
#include "PosixFile.h"
#include "ProgramFile.h"
#include "Submissions.h"
#include "Task.h"
#include "Trace.h"
#include "Utf8.h"
#include "Worksheet.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <future>
#include <getopt.h>
#include <iostream>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace zindel;

namespace {

// These become the exit status of the process through the casts in main, and the help text
// promises the numbers, so scripts may depend on them. BadInput has the value that main returns
// when memory runs out.
enum class RunExit { Halted = 0, StepFailed = 1, BadInput = 2, LimitReached = 3 };
// NotWritten differs from Refused in that the check has run and its results are printed; only the
// filled copy of the worksheet is lacking.
enum class CheckExit { AllPassed = 0, SomeFailed = 1, Refused = 2, NotWritten = 3 };

// A call that cannot be carried out, with a German message in UTF-8.
class Refusal : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

const std::string kSeeHelp = "; --help zeigt die Hilfe";

// One text serves both commands. The step limit is spliced in from kDefaultStepLimit and follows
// that constant; other numbers, such as the registers 1 to 8 and the exit statuses, are written
// out and must be changed together with the code.
std::string Help() {
    const std::string limit = std::to_string(kDefaultStepLimit);
    return "Aufruf: zindel-run [--set N=W]... [--max-steps N] [--trace] DATEI\n"
           "        zindel-run pruefen [--csv] [--bewertungstabelle EIN.csv --ausgabe AUS.csv]\n"
           "                   AUFGABE DATEI_ORDNER_ODER_ZIP...\n"
           "\n"
           "Führt ein Programm des Zindel-Computers aus einer .zdl-Datei ohne Fenster aus.\n"
           "Alle Register beginnen bei 0, der Programmzähler bei Zeile 1.\n"
           "\n"
           "  --set N=W        Register N (1 bis 8) beginnt mit dem Wert W, z. B. --set 1=5\n"
           "  --max-steps N    höchstens N Schritte ausführen (Vorgabe " +
           limit +
           ")\n"
           "  --trace          nach jedem Schritt eine Zeile: Schritt, Zeile, Befehl,\n"
           "                   Operand und die acht Register\n"
           "  --help           diese Hilfe\n"
           "  --version        die Version\n"
           "\n"
           "Das Programm läuft, bis es einen stp-Befehl ausgeführt hat, ein Schritt\n"
           "scheitert oder die Schrittgrenze erreicht ist. Zum Schluss steht auf der\n"
           "Standardausgabe eine Zeile\n"
           "  steps=S pc=P r1=W1 ... r8=W8\n"
           "mit der Zahl der ausgeführten Schritte (der letzte stp-Schritt zählt mit,\n"
           "ein gescheiterter nicht) und dem Programmzähler danach.\n"
           "\n"
           "Exit-Status: 0 angehalten bei stp, 1 ein Schritt ist gescheitert,\n"
           "2 falscher Aufruf oder Datei nicht lesbar, 3 Schrittgrenze erreicht.\n"
           "\n"
           "pruefen prüft Programme gegen eine Aufgabe: jede Zeile der Aufgabendatei ist\n"
           "ein Fall aus Startwerten und erwarteten Werten, etwa\n"
           "  R1=3 R2=4 -> R3=12\n"
           "  R1=0..6 R2=0..6 -> R3=R1*R2 R1=0\n"
           "  schritte 100000\n"
           "Ein Ordner steht für seine .zdl-Dateien samt Unterordnern (Endung in jeder\n"
           "Schreibweise), eine .zip-Datei für die .zdl-Dateien darin; sie wird im\n"
           "Speicher gelesen, nicht ausgepackt. Je Programm eine Zeile\n"
           "'NAME: B/G bestanden' und die ersten falschen Fälle; --csv gibt statt dessen\n"
           "eine Tabelle für eine Tabellenkalkulation aus. Exit-Status: 0 alle Programme\n"
           "bestehen alle Fälle, 1 sonst (auch wenn jemand kein Programm abgegeben hat\n"
           "oder ein Ordner nicht lesbar war), 2 falscher Aufruf oder Fehler in der\n"
           "Aufgabe, in einer ZIP-Datei oder in der Bewertungstabelle; dann wird\n"
           "nichts geprüft und nichts geschrieben. 3 geprüft, aber die Kopie der\n"
           "Bewertungstabelle (--ausgabe) ließ sich nicht schreiben.\n"
           "\n"
           "Abgaben aus der Lernplattform (Aufgabe mit Dateiabgabe, etwa in Moodle):\n"
           "  1. In der Aufgabe \"Alle Abgaben herunterladen\" wählen (eine ZIP-Datei) und\n"
           "     über \"Bewertungstabelle herunterladen\" die Tabelle holen (CSV).\n"
           "  2. zindel-run pruefen --bewertungstabelle Bewertungen.csv \\\n"
           "       --ausgabe Bewertungen-neu.csv aufgabe.txt abgaben.zip\n"
           "     Die Programme heißen dann 'NAME (DATEI)'; wer kein Programm abgegeben\n"
           "     hat, bekommt eine Zeile, die sagt, was abgegeben wurde. Von mehreren\n"
           "     Programmen zählt das beste. In die Kopie kommen für jede Abgabe die\n"
           "     Bewertung (Bestwertung × bestandene ÷ alle Fälle, zwei Nachkommastellen)\n"
           "     und ein kurzes Feedback; alles andere bleibt, wie es war, auch die Zeilen\n"
           "     derer, die nichts abgegeben haben.\n"
           "  3. Bewertungen-neu.csv über \"Bewertungstabelle hochladen\" hochladen. Wer\n"
           "     seit dem Herunterladen schon Bewertungen geändert hat, kreuzt \"Update\n"
           "     von Datensätzen zulassen, die seit dem letzten Upload angepasst wurden.\"\n"
           "     an (englisch: \"Allow updating records that have been modified more\n"
           "     recently in Moodle than in the spreadsheet.\"), sonst bleiben diese.\n";
}

// Adds the full stop itself, so messages are passed without one. Warnings and the closing note on
// entered grades come through here too, which leaves standard output to the results alone.
void PrintError(const std::string& utf8Message) {
    std::cerr << ShownOnTerminal(utf8Message) << ".\n";
}

// The whole text must be one decimal number: from_chars takes no sign for an unsigned type, "12x"
// fails because the end is not reached, and a number beyond 64 bits gives an error.
std::optional<std::uint64_t> ParseCount(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// Reads the options of one command with getopt_long, German messages throughout; gives the
// operands. onOption gets each option's short code and value.
template <class OnOption>
std::vector<std::string> ParseOptions(int argc, char** argv, const char* shortOptions,
                                      const option* longOptions, OnOption&& onOption) {
    ::opterr = 0;
    ::optind = 0; // glibc starts afresh, as the second command parses a second time
    for (int code; (code = ::getopt_long(argc, argv, shortOptions, longOptions, nullptr)) != -1;) {
        const std::string given = argv[::optind - 1];
        const std::string name = given.substr(0, given.find('='));
        // glibc answers a long option given a value it does not take with '?' and the option's
        // own code in optopt, an unknown long one with optopt 0, an unknown letter with it.
        if (code == '?' && given.starts_with("--") && ::optopt != 0)
            throw Refusal(name + " nimmt keinen Wert" + kSeeHelp);
        if (code == '?')
            throw Refusal("Unbekannte Option " +
                          (given.starts_with("--") ? name : "-" + std::string(1, char(::optopt))) +
                          kSeeHelp);
        // getopt_long answers a missing value with ':' instead of '?' because the callers'
        // shortOptions begin with a colon; without it this case could not be told from an unknown
        // option.
        if (code == ':')
            throw Refusal(name + " braucht einen Wert");
        // optarg is null for an option without a value, and a string_view must not be built from a
        // null pointer; the handler gets an empty view instead.
        onOption(code, ::optarg ? std::string_view(::optarg) : std::string_view());
    }
    // Unless POSIXLY_CORRECT is set, glibc has moved the operands behind the options by now, so
    // "DATEI --trace" works as "--trace DATEI" does.
    return std::vector<std::string>(argv + ::optind, argv + argc);
}

struct RunOptions {
    // Kept in the order of the --set options, so that for a register set twice the later value
    // wins when RunProgram applies them.
    std::vector<std::pair<int, std::int32_t>> registers;
    std::uint64_t maxSteps = kDefaultStepLimit;
    bool trace = false;
    bool help = false;
    bool version = false;
    std::string file;
};

// Splits at the first '='. Without one, substr(0, npos) yields the whole text, so that "3" alone
// would pass as a register number; the test of eq is what refuses it before the value is cut out.
std::pair<int, std::int32_t> ParseSet(std::string_view text) {
    const auto eq = text.find('=');
    const auto reg = ParseCount(text.substr(0, eq));
    if (eq == std::string_view::npos || !reg || *reg < 1 || *reg > kRegisters)
        throw Refusal("--set braucht N=W mit einem Register N von 1 bis 8, nicht '" +
                      std::string(text) + "'");
    std::int32_t value = 0;
    try {
        value = TextToInt(text.substr(eq + 1));
    } catch (const EConvertError&) {
        throw Refusal("--set braucht N=W mit einem Wert W von -2147483647 bis 2147483647, "
                      "auch hexadezimal mit $, nicht '" +
                      std::string(text) + "'");
    }
    // A register text must stay readable, and the text of -2147483648 is not.
    if (value < kRegisterMin)
        throw Refusal("Ein Register kann nicht unter -2147483647 liegen");
    return {static_cast<int>(*reg), value};
}

RunOptions ParseRunOptions(int argc, char** argv) {
    // Codes from 256 up cannot collide with a character that getopt_long returns, such as 'h', '?'
    // or ':'.
    enum : int { kSet = 256, kMaxSteps, kTrace, kVersion };
    static const option longOptions[] = {{"set", required_argument, nullptr, kSet},
                                         {"max-steps", required_argument, nullptr, kMaxSteps},
                                         {"trace", no_argument, nullptr, kTrace},
                                         {"help", no_argument, nullptr, 'h'},
                                         {"version", no_argument, nullptr, kVersion},
                                         {nullptr, 0, nullptr, 0}};
    RunOptions options;
    const auto operands =
        ParseOptions(argc, argv, ":h", longOptions, [&](int code, std::string_view value) {
            switch (code) {
            case kSet:
                options.registers.push_back(ParseSet(value));
                break;
            case kMaxSteps:
                if (const auto count = ParseCount(value))
                    options.maxSteps = *count;
                else
                    throw Refusal("--max-steps braucht eine Zahl ab 0, nicht '" +
                                  std::string(value) + "'");
                break;
            case kTrace:
                options.trace = true;
                break;
            case kVersion:
                options.version = true;
                break;
            // Only 'h' is left here, from -h or --help: ParseOptions throws for '?' and ':' before
            // it would call the handler.
            default:
                options.help = true;
            }
        });
    // More than one operand is refused even beside --help or --version, whereas having none is
    // allowed with them.
    if (operands.size() > 1)
        throw Refusal("Nur eine Programmdatei, bitte");
    if (operands.empty() && !options.help && !options.version)
        throw Refusal("Keine Programmdatei angegeben" + kSeeHelp);
    if (!operands.empty())
        options.file = operands.front();
    return options;
}

// A Refusal or Exception while parsing and loading gives BadInput; an Exception once the program
// runs gives StepFailed. Help and version return Halted because its value, 0, means success.
RunExit RunProgram(int argc, char** argv) {
    RunOptions options;
    // Cells are numbered from 1, as FileLineCell gives them, so the array has one element more
    // than there are cells and loading leaves element 0 empty.
    std::array<std::string, kCells + 1> cells;
    try {
        options = ParseRunOptions(argc, argv);
        if (options.help || options.version) {
            std::cout << (options.help ? Help() : "zindel-run " ZINDEL_VERSION "\n");
            return RunExit::Halted;
        }
        LoadProgram(options.file,
                    [&](int cell, std::string text) { cells[cell] = std::move(text); });
    } catch (const Refusal& e) {
        PrintError(e.what());
        return RunExit::BadInput;
    } catch (const Exception& e) {
        // Unlike a Refusal, an Exception carries its message in code page 1252, while PrintError
        // expects UTF-8.
        PrintError(Cp1252ToUtf8(e.Message()));
        return RunExit::BadInput;
    }
    const DecodedProgram program([&](int cell) { return cells[cell]; });
    DecodedProgram::State state;
    // Register 1 is element 0. ParseSet has already held reg to 1 up to kRegisters, which keeps
    // the index inside the array.
    for (const auto& [reg, value] : options.registers)
        state.registers[static_cast<std::size_t>(reg - 1)] = value;

    // Stays LimitReached unless RunTraced returns true, taken as a halt, or throws.
    RunExit status = RunExit::LimitReached;
    try {
        if (RunTraced(
                program, [&](int cell) { return cells[cell]; }, state, options.maxSteps,
                options.trace ? options.maxSteps : 0,
                [](const std::string& line) { std::cout << line << '\n'; }))
            status = RunExit::Halted;
    } catch (const Exception& e) {
        PrintError(Cp1252ToUtf8(e.Message()));
        status = RunExit::StepFailed;
    }
    // Printed for all three outcomes, a failed step included; state is declared outside the try
    // block so that it is still there after an exception.
    std::cout << EndOfRun(state) << '\n';
    return status;
}

struct CheckOptions {
    bool csv = false;
    bool help = false;
    std::string worksheet; // the worksheet to fill, and where the filled copy goes
    std::string output;
    std::string task;
    std::vector<std::string> programs;
};

// main passes the arguments on from the second, so "pruefen" stands in argv[0], which getopt_long
// skips as it would a program's name.
CheckOptions ParseCheckOptions(int argc, char** argv) {
    enum : int { kCsv = 256, kWorksheet, kOutput };
    static const option longOptions[] = {
        {"csv", no_argument, nullptr, kCsv},
        {"bewertungstabelle", required_argument, nullptr, kWorksheet},
        {"ausgabe", required_argument, nullptr, kOutput},
        {"help", no_argument, nullptr, 'h'},
        {nullptr, 0, nullptr, 0}};
    CheckOptions options;
    auto operands =
        ParseOptions(argc, argv, ":h", longOptions, [&](int code, std::string_view value) {
            switch (code) {
            case kCsv:
                options.csv = true;
                break;
            case kWorksheet:
                options.worksheet = value;
                break;
            case kOutput:
                options.output = value;
                break;
            default:
                options.help = true;
            }
        });
    // Returns before the operands are checked, so that help can be had without a task or a
    // program; the other fields may be incomplete then.
    if (options.help)
        return options;
    if (operands.size() < 2)
        throw Refusal("pruefen braucht eine Aufgabendatei und mindestens ein Programm" + kSeeHelp);
    // The two worksheet options belong together: past both checks, worksheet and output are either
    // both filled or both empty. CheckCommand relies on this when it tests worksheet alone and
    // later writes to output.
    if (!options.worksheet.empty() && options.output.empty())
        throw Refusal("--bewertungstabelle braucht --ausgabe AUS.csv: die Datei, in die die "
                      "gefüllte Kopie kommt");
    if (options.worksheet.empty() && !options.output.empty())
        throw Refusal("--ausgabe gehört zu --bewertungstabelle EIN.csv, der Tabelle aus der "
                      "Lernplattform");
    options.task = operands.front();
    options.programs.assign(operands.begin() + 1, operands.end());
    return options;
}

// What arguments without a program were, for the message: only folders and ZIP files come here.
std::string Where(const std::vector<std::string>& arguments) {
    // stat follows links, so a link to a folder counts as a folder. An argument that stat cannot
    // look up is worded as a ZIP file.
    const auto folders = std::count_if(arguments.begin(), arguments.end(), [](const auto& a) {
        struct stat st {};
        return ::stat(a.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    });
    // Past this test at least one argument is not a folder, so a single argument must be the ZIP
    // file and can be named. One folder and one ZIP file give 1 of 2, hence the mixed wording.
    if (folders == std::ssize(arguments))
        return "den genannten Ordnern";
    if (arguments.size() == 1)
        return "der ZIP-Datei " + arguments.front();
    return folders == 0 ? "den genannten ZIP-Dateien" : "den genannten Ordnern und ZIP-Dateien";
}

// Failures leave here in two ways: an unreadable file becomes a Refusal, whose message
// CheckCommand prints, while a TaskError is printed here, where the path is known, and passed on
// only to end the command.
std::vector<TaskCase> ReadTaskFile(const std::string& path) {
    std::string text;
    try {
        text = ReadInput(path, kTaskFile);
    } catch (const InputError& e) {
        throw Refusal(e.what());
    }
    try {
        return ReadTask(text);
    } catch (const TaskError& e) {
        // The place in the form that editors jump to, without the closing full stop.
        std::cerr << path << ":" << e.Line() << ":" << e.Column() << ": " << e.what() << "\n";
        throw;
    }
}

// The worksheet to fill, checked against the submissions before anything runs.
Worksheet ReadWorksheet(const CheckOptions& options, Submissions& submissions) {
    std::string text;
    try {
        text = ReadInput(options.worksheet, kWorksheetFile);
    } catch (const InputError& e) {
        throw Refusal(e.what());
    }
    // The task, the submissions' files and the worksheet are all compared with the output path
    // before anything runs, because ReplaceFile will later put the filled copy in place of
    // whatever stands there.
    std::vector<std::string> inputs = {options.task};
    inputs.insert(inputs.end(), submissions.inputs.begin(), submissions.inputs.end());
    try {
        RefuseOutputAmongInputs(options.output, options.worksheet, inputs);
        return WorksheetFor(options.worksheet, std::move(text), submissions);
    } catch (const OutputError& e) {
        throw Refusal(e.what());
    } catch (const WorksheetError& e) {
        throw Refusal(e.what());
    }
}

std::vector<ProgramResult> RunCheck(const std::vector<TaskCase>& cases,
                                    const Submissions& submissions) {
    // Must be declared before check. The lambda refers to progress, cases and submissions, and the
    // future from std::async waits for its thread when destroyed; as locals are destroyed in
    // reverse order, the thread has ended before progress goes, even when an exception leaves this
    // function.
    CheckProgress progress;
    auto check = std::async(std::launch::async,
                            [&] { return CheckPrograms(cases, submissions.programs, progress); });
    // A long check shows how far it has come, on a terminal only, until the check has ended.
    if (::isatty(STDERR_FILENO)) {
        const auto start = std::chrono::steady_clock::now();
        bool shown = false;
        while (check.wait_for(std::chrono::milliseconds(100)) == std::future_status::timeout) {
            // The first second passes in silence, so a short check shows no progress line at all.
            // After that the line is written anew about every 100 ms, over the previous one by
            // means of the leading carriage return.
            if (std::chrono::steady_clock::now() - start < std::chrono::seconds(1))
                continue;
            shown = true;
            std::cerr << "\rGeprüft: " << progress.casesDone << " von " << progress.casesInAll
                      << " Fällen" << std::flush;
        }
        // The carriage return and the erase sequence wipe the progress line, so that what is
        // printed next starts on an empty one.
        if (shown)
            std::cerr << "\r\033[K" << std::flush;
    }
    // Without a terminal the waiting happens here. An exception thrown by CheckPrograms on the
    // other thread is rethrown by get, so that std::bad_alloc still reaches main.
    return check.get();
}

// Options, task, submissions and worksheet are all read and checked first, so that Refused means
// nothing was run or written. The results are printed and flushed before the copy is written, so a
// failed write loses the copy alone.
CheckExit CheckCommand(int argc, char** argv) {
    CheckOptions options;
    std::vector<TaskCase> cases;
    Submissions submissions;
    std::optional<Worksheet> worksheet;
    try {
        options = ParseCheckOptions(argc, argv);
        if (options.help) {
            std::cout << Help();
            return CheckExit::AllPassed;
        }
        cases = ReadTaskFile(options.task);
        submissions = FindSubmissions(options.programs);
        // Participants without a program still get a line in the results, so there is nothing to
        // do only when both lists are empty. The warnings are printed here because the throw skips
        // the loop below that otherwise prints them.
        if (submissions.programs.empty() && submissions.participants.empty()) {
            for (const std::string& warning : submissions.warnings)
                PrintError(warning);
            throw Refusal("Keine .zdl-Datei in " + Where(options.programs));
        }
        if (!options.worksheet.empty())
            worksheet.emplace(ReadWorksheet(options, submissions));
    } catch (const Refusal& e) {
        PrintError(e.what());
        return CheckExit::Refused;
    } catch (const SubmissionError& e) {
        PrintError(e.what());
        return CheckExit::Refused;
    } catch (const TaskError&) {
        // ReadTaskFile has already printed this error with its line and column.
        return CheckExit::Refused;
    }
    for (const std::string& warning : submissions.warnings)
        PrintError(warning);

    const std::vector<ProgramResult> results = RunCheck(cases, submissions);
    const int caseCount = static_cast<int>(cases.size());
    std::cout << (options.csv ? CheckTable(results, caseCount, submissions)
                              : CheckReport(results, caseCount, submissions))
              << std::flush;
    if (worksheet) {
        const auto gradings = Gradings(submissions, results, caseCount);
        try {
            ReplaceFile(options.output, worksheet->Filled(gradings));
        } catch (const EInOutError& e) {
            PrintError(options.output +
                       ": nicht geschrieben: " + FileFailure(e.Code(), Access::Write));
            return CheckExit::NotWritten;
        } catch (const std::bad_alloc&) {
            // The results are out: what failed is the copy alone.
            std::fputs("Die Bewertungstabelle wurde nicht geschrieben: nicht genug Speicher.\n",
                       stderr);
            return CheckExit::NotWritten;
        }
        // A grading may carry a number that the worksheet does not have, so the message counts
        // those that Has confirms instead of taking the size of gradings.
        const auto entered = std::count_if(gradings.begin(), gradings.end(), [&](const Grading& g) {
            return worksheet->Has(g.number);
        });
        PrintError(options.output + ": " + std::to_string(entered) +
                   (entered == 1 ? " Bewertung" : " Bewertungen") + " eingetragen");
    }
    // By the help text, 1 is also the answer when someone handed in no program or a folder could
    // not be read, which results alone do not tell; hence submissions is passed too.
    return AllPassed(results, submissions) ? CheckExit::AllPassed : CheckExit::SomeFailed;
}

} // namespace

int main(int argc, char** argv) {
    // Only the exact word as first argument selects the check, so a program file of that name has
    // to be given with a path, as ./pruefen, to be run.
    const bool check = argc > 1 && std::string_view(argv[1]) == "pruefen";
    try {
        if (check)
            return static_cast<int>(CheckCommand(argc - 1, argv + 1));
        return static_cast<int>(RunProgram(argc, argv));
    } catch (const std::bad_alloc&) {
        // Both commands give 2 for what could not be done; the message goes without allocating.
        std::fputs(check ? "Nicht genug Speicher; schließen Sie andere Programme oder prüfen Sie "
                           "die Abgaben in kleineren Teilen.\n"
                         : "Nicht genug Speicher; schließen Sie andere Programme.\n",
                   stderr);
        return 2;
    }
}
