// SPDX-License-Identifier: GPL-3.0-or-later
// zindel-run: runs a program file without a window, or checks programs against a task.
#include "Check.h"
#include "Convert.h"
#include "Cp1252.h"
#include "DecodedProgram.h"
#include "Exceptions.h"
#include "ProgramFile.h"
#include "Task.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

using namespace zindel;

namespace {

enum ExitCode { kHalted = 0, kStepFailed = 1, kBadInput = 2, kLimitReached = 3 };
enum CheckExit { kAllPassed = 0, kSomeFailed = 1, kBadTask = 2 };

constexpr const char* kHelp =
    "Aufruf: zindel-run [--set N=W]... [--max-steps N] [--trace] DATEI\n"
    "        zindel-run pruefen [--csv] AUFGABE DATEI_ODER_ORDNER...\n"
    "\n"
    "Führt ein Programm des Zindel-Computers aus einer .zdl-Datei ohne Fenster aus.\n"
    "Alle Register beginnen bei 0, der Programmzähler bei Zeile 1.\n"
    "\n"
    "  --set N=W        Register N (1 bis 8) beginnt mit dem Wert W, z. B. --set 1=5\n"
    "  --max-steps N    höchstens N Schritte ausführen (Vorgabe 1000000)\n"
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
    "Ein Ordner steht für seine .zdl-Dateien. Je Programm eine Zeile\n"
    "'NAME: B/G bestanden' und die ersten falschen Fälle; --csv gibt statt dessen\n"
    "eine Tabelle für eine Tabellenkalkulation aus. Exit-Status: 0 alle Programme\n"
    "bestehen alle Fälle, 1 sonst, 2 falscher Aufruf oder Fehler in der Aufgabe.\n";

struct Options {
    std::vector<std::pair<int, std::int32_t>> registers;
    std::uint64_t maxSteps = 1000000;
    bool trace = false;
    bool help = false;
    bool version = false;
    std::string file;
};

void PrintError(const std::string& utf8Message) {
    std::cerr << utf8Message << ".\n";
}

std::optional<std::uint64_t> ParseCount(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// Throws Exception with a German message on a bad argument.
Options ParseArguments(const std::vector<std::string_view>& args) {
    Options options;
    bool haveFile = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        const auto value = [&]() -> std::string_view {
            if (i + 1 == args.size())
                throw Exception(std::string(arg) + " braucht einen Wert");
            return args[++i];
        };
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--trace") {
            options.trace = true;
        } else if (arg == "--max-steps") {
            const std::string_view text = value();
            const auto count = ParseCount(text);
            if (!count)
                throw Exception("--max-steps braucht eine Zahl ab 0, nicht '" + std::string(text) +
                                "'");
            options.maxSteps = *count;
        } else if (arg == "--set") {
            const std::string_view text = value();
            const auto eq = text.find('=');
            const auto reg = ParseCount(text.substr(0, eq));
            if (eq == std::string_view::npos || !reg || *reg < 1 || *reg > kRegisters)
                throw Exception("--set braucht N=W mit einem Register N von 1 bis 8, nicht '" +
                                std::string(text) + "'");
            const std::int32_t v = TextToInt(text.substr(eq + 1));
            // A register text must stay readable, and the text of -2147483648 is not.
            if (v < kRegisterMin)
                throw Exception("Ein Register kann nicht unter -2147483647 liegen");
            options.registers.emplace_back(static_cast<int>(*reg), v);
        } else if (arg.size() > 1 && arg[0] == '-') {
            throw Exception("Unbekannte Option " + std::string(arg) + "; --help zeigt die Hilfe");
        } else if (haveFile) {
            throw Exception("Nur eine Programmdatei, bitte");
        } else {
            options.file = arg;
            haveFile = true;
        }
    }
    if (!haveFile && !options.help && !options.version)
        throw Exception("Keine Programmdatei angegeben; --help zeigt die Hilfe");
    return options;
}

void PrintRegisters(std::ostream& out, const DecodedProgram::State& state, bool named) {
    for (int reg = 1; reg <= kRegisters; ++reg) {
        out << ' ';
        if (named)
            out << 'r' << reg << '=';
        out << state.registers[static_cast<std::size_t>(reg - 1)];
    }
}

int RunProgram(const std::vector<std::string_view>& args) {
    Options options;
    std::array<std::string, kCells + 1> cells;
    try {
        options = ParseArguments(args);
        if (options.help || options.version) {
            std::cout << (options.help ? kHelp : "zindel-run " ZINDEL_VERSION "\n");
            return kHalted;
        }
        LoadProgram(options.file,
                    [&](int cell, std::string text) { cells[cell] = std::move(text); });
    } catch (const Exception& e) {
        PrintError(Cp1252ToUtf8(e.Message()));
        return kBadInput;
    }
    const DecodedProgram program([&](int cell) { return cells[cell]; });
    DecodedProgram::State state;
    for (const auto& [reg, value] : options.registers)
        state.registers[static_cast<std::size_t>(reg - 1)] = value;

    int status = kLimitReached;
    try {
        if (!options.trace) {
            if (program.Run(state, options.maxSteps))
                status = kHalted;
        }
        while (options.trace && state.steps < options.maxSteps) {
            const std::int32_t row = state.programCounter;
            const bool halted = program.Run(state, state.steps + 1);
            std::cout << "step=" << state.steps << " row=" << row << " \""
                      << Cp1252ToUtf8(cells[InstructionCell(row)]) << "\" \""
                      << Cp1252ToUtf8(cells[OperandCell(row)]) << "\"";
            PrintRegisters(std::cout, state, false);
            std::cout << '\n';
            if (halted) {
                status = kHalted;
                break;
            }
        }
    } catch (const Exception& e) {
        PrintError(Cp1252ToUtf8(e.Message()));
        status = kStepFailed;
    }
    std::cout << "steps=" << state.steps << " pc=" << state.programCounter;
    PrintRegisters(std::cout, state, true);
    std::cout << '\n';
    return status;
}

// A folder stands for its .zdl files, in the order of their names.
std::vector<std::string> ProgramFiles(const std::vector<std::string_view>& paths) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    for (const std::string_view path : paths) {
        std::error_code ec;
        if (!fs::is_directory(path, ec)) {
            files.emplace_back(path);
            continue;
        }
        std::vector<std::string> inside;
        for (const auto& entry : fs::directory_iterator(path, ec))
            if (entry.path().extension() == ".zdl" && !entry.is_directory(ec))
                inside.push_back((fs::path(path) / entry.path().filename()).string());
        std::sort(inside.begin(), inside.end());
        files.insert(files.end(), inside.begin(), inside.end());
    }
    return files;
}

int CheckCommand(const std::vector<std::string_view>& args) {
    bool csv = false;
    std::vector<std::string_view> operands;
    for (const std::string_view arg : args) {
        if (arg == "--csv") {
            csv = true;
        } else if (arg == "--help" || arg == "-h") {
            std::cout << kHelp;
            return kAllPassed;
        } else if (arg.size() > 1 && arg[0] == '-') {
            PrintError("Unbekannte Option " + std::string(arg) + "; --help zeigt die Hilfe");
            return kBadTask;
        } else {
            operands.push_back(arg);
        }
    }
    if (operands.size() < 2) {
        PrintError("pruefen braucht eine Aufgabendatei und mindestens ein Programm; --help zeigt "
                   "die Hilfe");
        return kBadTask;
    }
    const std::string taskFile(operands.front());
    std::ifstream in(taskFile, std::ios::binary);
    if (!in) {
        PrintError(taskFile + ": Aufgabendatei nicht lesbar");
        return kBadTask;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<TaskCase> cases;
    try {
        cases = ReadTask(text);
    } catch (const TaskError& e) {
        std::cerr << taskFile << ":" << e.Line() << ":" << e.Column() << ": " << e.what() << "\n";
        return kBadTask;
    }
    const std::vector<std::string> files =
        ProgramFiles(std::vector<std::string_view>(operands.begin() + 1, operands.end()));
    if (files.empty()) {
        PrintError("Keine .zdl-Datei in den genannten Ordnern");
        return kBadTask;
    }

    CheckProgress progress;
    auto check =
        std::async(std::launch::async, [&] { return CheckPrograms(cases, files, progress); });
    // A long check shows how far it has come, on a terminal only, until the check has ended.
    if (::isatty(STDERR_FILENO)) {
        const auto start = std::chrono::steady_clock::now();
        bool shown = false;
        while (check.wait_for(std::chrono::milliseconds(100)) == std::future_status::timeout) {
            if (std::chrono::steady_clock::now() - start < std::chrono::seconds(1))
                continue;
            shown = true;
            std::cerr << "\rGeprüft: " << progress.casesDone << " von " << progress.casesInAll
                      << " Fällen" << std::flush;
        }
        if (shown)
            std::cerr << "\r\033[K" << std::flush;
    }
    const std::vector<ProgramResult> results = check.get();
    std::cout << (csv ? CheckTable(results) : CheckReport(results));
    const bool allPassed = std::all_of(results.begin(), results.end(), [](const auto& r) {
        return !r.unreadable && r.passed == r.cases;
    });
    return allPassed ? kAllPassed : kSomeFailed;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (!args.empty() && args.front() == "pruefen")
        return CheckCommand(std::vector<std::string_view>(args.begin() + 1, args.end()));
    return RunProgram(args);
}
