// SPDX-License-Identifier: GPL-3.0-or-later
// The decoded program against the step itself: random programs and register values run
// through both, compared after every step and once more when run all at once. Any difference
// in the counter, a register, the end of the run or a failure's class and message aborts.
#include "Convert.h"
#include "DecodedProgram.h"
#include "Exceptions.h"
#include "Machine.h"
#include "MemoryView.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

using namespace zindel;

namespace {

// Reads the input as a program: for each row a byte choosing its instruction word, then the
// operand text up to a line feed.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size)
        : bytes_(reinterpret_cast<const char*>(data), size) {}

    std::uint8_t Byte() {
        if (bytes_.empty())
            return 0;
        const auto b = static_cast<std::uint8_t>(bytes_.front());
        bytes_.remove_prefix(1);
        return b;
    }
    std::string Line() {
        const auto end = bytes_.find('\n');
        std::string line(bytes_.substr(0, end));
        bytes_.remove_prefix(end == std::string_view::npos ? bytes_.size() : end + 1);
        return line;
    }

private:
    std::string_view bytes_;
};

std::int32_t RegisterValue(std::uint8_t b) {
    constexpr std::int32_t kEdges[] = {
        0, 1, -1, 2, kRegisterMax, kRegisterMax - 1, kRegisterMin, kRegisterMin + 1};
    return b < 8 ? kEdges[b] : static_cast<std::int32_t>(b % 16) - 3;
}

struct Seen {
    std::int32_t pc;
    std::array<std::string, kRegisters> registers;
    std::optional<std::string> failure; // class and message
    bool halted;
    bool operator==(const Seen&) const = default;
};

std::string Describe(const Exception& e) {
    return std::string(e.ClassName()) + ": " + e.Message();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input input(data, size);
    MemoryView view;
    DecodedProgram::State state;
    for (int reg = 1; reg <= kRegisters; ++reg) {
        state.registers[reg - 1] = RegisterValue(input.Byte());
        view.SetRegisterText(reg, IntToText(state.registers[reg - 1]));
    }
    const std::uint8_t start = input.Byte();
    state.programCounter = start < 200 ? start % 34 : static_cast<std::int32_t>(start) * 1000;
    static const char* const kWords[] = {"jmp", "inc", "dec", "isz", "stp", "", "Inc"};
    for (int row = 1; row <= kRows; ++row) {
        const std::uint8_t word = input.Byte();
        view.SetCellText(InstructionCell(row), word % 8 < 7 ? kWords[word % 8] : input.Line());
        view.SetCellText(OperandCell(row), input.Line());
    }
    const DecodedProgram program([&](int cell) { return view.CellText(cell); });
    Machine machine(view);
    machine.ProgramCounter = state.programCounter;
    const DecodedProgram::State initial = state;

    constexpr int kMostSteps = 3000;
    Seen reference{};
    int steps = 0;
    for (; steps < kMostSteps; ++steps) {
        Seen decoded{};
        try {
            reference.halted = machine.ExecuteStep() == Instruction::Stp;
        } catch (const Exception& e) {
            reference.failure = Describe(e);
        }
        try {
            decoded.halted = program.Run(state, state.steps + 1);
        } catch (const Exception& e) {
            decoded.failure = Describe(e);
        }
        reference.pc = machine.ProgramCounter;
        decoded.pc = state.programCounter;
        for (int reg = 1; reg <= kRegisters; ++reg) {
            reference.registers[reg - 1] = view.RegisterText(reg);
            decoded.registers[reg - 1] = IntToText(state.registers[reg - 1]);
        }
        if (!(reference == decoded) || state.steps != std::uint64_t(steps + !reference.failure))
            std::abort();
        if (reference.halted || reference.failure)
            break;
    }

    // All at once, from the start: the same end.
    DecodedProgram::State again = initial;
    std::optional<std::string> failure;
    bool halted = false;
    try {
        halted = program.Run(again, kMostSteps);
    } catch (const Exception& e) {
        failure = Describe(e);
    }
    if (again.programCounter != state.programCounter || again.registers != state.registers ||
        again.steps != state.steps || failure != reference.failure || halted != reference.halted)
        std::abort();
    return 0;
}
