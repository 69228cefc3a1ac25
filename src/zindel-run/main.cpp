// zindel-run: runs a program file without a window.
#include "Convert.h"
#include "Cp1252.h"
#include "Exceptions.h"
#include "Machine.h"
#include "MemoryView.h"
#include "ProgramFile.h"

#include <charconv>
#include <cstdint>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace zindel;

namespace {

enum ExitCode { kHalted = 0, kStepFailed = 1, kBadInput = 2, kLimitReached = 3 };

constexpr const char* kHelp =
    "Aufruf: zindel-run [--set N=W]... [--max-steps N] [--trace] DATEI\n"
    "\n"
    "Führt ein Programm des Zindel-Computers aus einer .zdl-Datei ohne Fenster aus.\n"
    "Alle Register beginnen bei 0, der Programmzähler bei Zeile 1.\n"
    "\n"
    "  --set N=W        Register N (1 bis 8) beginnt mit dem Wert W, z. B. --set 1=5\n"
    "  --max-steps N    höchstens N Schritte ausführen (Vorgabe 1000000)\n"
    "  --trace          nach jedem Schritt eine Zeile: Schritt, Zeile, Befehl,\n"
    "                   Operand und die acht Register\n"
    "  --help           diese Hilfe\n"
    "\n"
    "Das Programm läuft, bis es einen stp-Befehl ausgeführt hat, ein Schritt\n"
    "scheitert oder die Schrittgrenze erreicht ist. Zum Schluss steht auf der\n"
    "Standardausgabe eine Zeile\n"
    "  steps=S pc=P r1=W1 ... r8=W8\n"
    "mit der Zahl der ausgeführten Schritte (der letzte stp-Schritt zählt mit,\n"
    "ein gescheiterter nicht) und dem Programmzähler danach.\n"
    "\n"
    "Exit-Status: 0 angehalten bei stp, 1 ein Schritt ist gescheitert,\n"
    "2 falscher Aufruf oder Datei nicht lesbar, 3 Schrittgrenze erreicht.\n";

struct Options {
    std::vector<std::pair<int, std::int32_t>> registers;
    std::uint64_t maxSteps = 1000000;
    bool trace = false;
    bool help = false;
    std::string file;
};

void PrintError(const std::string& cp1252Message) {
    std::cerr << Cp1252ToUtf8(cp1252Message) << ".\n";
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
            if (v == std::numeric_limits<std::int32_t>::min())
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
    if (!haveFile && !options.help)
        throw Exception("Keine Programmdatei angegeben; --help zeigt die Hilfe");
    return options;
}

void PrintRegisters(std::ostream& out, const MemoryView& view, bool named) {
    for (int reg = 1; reg <= kRegisters; ++reg) {
        out << ' ';
        if (named)
            out << 'r' << reg << '=';
        out << view.RegisterText(reg);
    }
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    MemoryView view;
    try {
        options = ParseArguments(std::vector<std::string_view>(argv + 1, argv + argc));
        if (options.help) {
            std::cout << kHelp;
            return kHalted;
        }
        LoadProgram(options.file,
                    [&](int cell, std::string text) { view.SetCellText(cell, std::move(text)); });
    } catch (const Exception& e) {
        PrintError(e.Message());
        return kBadInput;
    }
    for (const auto& [reg, value] : options.registers)
        view.SetRegisterText(reg, IntToText(value));

    Machine machine(view);
    std::uint64_t steps = 0;
    int status = kLimitReached;
    try {
        while (steps < options.maxSteps) {
            const std::int32_t row = machine.ProgramCounter;
            const bool halts = machine.ExecuteStep() == Instruction::Stp;
            ++steps;
            if (options.trace) {
                std::cout << "step=" << steps << " row=" << row << " \""
                          << Cp1252ToUtf8(view.CellText(InstructionCell(row))) << "\" \""
                          << Cp1252ToUtf8(view.CellText(OperandCell(row))) << "\"";
                PrintRegisters(std::cout, view, false);
                std::cout << '\n';
            }
            if (halts) {
                status = kHalted;
                break;
            }
        }
    } catch (const Exception& e) {
        PrintError(e.Message());
        status = kStepFailed;
    }
    std::cout << "steps=" << steps << " pc=" << machine.ProgramCounter;
    PrintRegisters(std::cout, view, true);
    std::cout << '\n';
    return status;
}
