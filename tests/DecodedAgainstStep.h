// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The decoded program held against the step itself: the same program and registers run
// through both, compared after every step and once more when run all at once. Shared by the
// fuzz target and the tests that replay its corpus and run seeded random programs.
#include "Convert.h"
#include "DecodedProgram.h"
#include "Exceptions.h"
#include "Machine.h"
#include "MemoryView.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace decoded_check {

using namespace zindel;

// A machine to start from: the 93 cells, the registers and the counter.
struct Start {
    MemoryView cells;
    std::array<std::int32_t, kRegisters> registers{};
    std::int32_t programCounter = 1;
};

// Reads bytes as a program: eight bytes choose the registers, one the counter, then for each
// row a byte choosing its instruction word and the operand text up to a line feed.
inline Start FromBytes(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto byte = [&]() -> std::uint8_t {
        if (bytes.empty())
            return 0;
        const auto b = static_cast<std::uint8_t>(bytes.front());
        bytes.remove_prefix(1);
        return b;
    };
    const auto line = [&] {
        const auto end = bytes.find('\n');
        std::string text(bytes.substr(0, end));
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        return text;
    };
    constexpr std::int32_t kEdges[] = {
        0, 1, -1, 2, kRegisterMax, kRegisterMax - 1, kRegisterMin, kRegisterMin + 1};
    Start start;
    for (std::int32_t& reg : start.registers) {
        const std::uint8_t b = byte();
        reg = b < 8 ? kEdges[b] : static_cast<std::int32_t>(b % 16) - 3;
    }
    const std::uint8_t counter = byte();
    start.programCounter = counter < 200 ? counter % 34 : static_cast<std::int32_t>(counter) * 1000;
    static const char* const kWords[] = {"jmp", "inc", "dec", "isz", "stp", "", "Inc"};
    for (int row = 1; row <= kRows; ++row) {
        const std::uint8_t word = byte();
        start.cells.SetCellText(InstructionCell(row), word % 8 < 7 ? kWords[word % 8] : line());
        start.cells.SetCellText(OperandCell(row), line());
    }
    return start;
}

// What the step did, for a test that must show it reached every corner.
struct Reached {
    std::set<int> rows;             // executed, successfully or not
    std::set<int> registers;        // read by inc, dec or isz
    std::set<std::string> endings;  // "stp", "limit", or the failure's class
    bool outsideTheRows = false;    // a run that failed on a counter outside 1 to 31
    bool haltedPastABadRow = false; // halted with an unreadable operand in a row never run
};

// A view that also notes the rows and registers the step reaches.
class NotingView : public MemoryView {
public:
    explicit NotingView(const MemoryView& cells, Reached* reached)
        : MemoryView(cells), reached_(reached) {}
    void MovePointer(int, int row) override {
        if (reached_)
            reached_->rows.insert(row);
    }
    std::string RegisterText(int reg) const override {
        if (reached_)
            reached_->registers.insert(reg);
        return MemoryView::RegisterText(reg);
    }

private:
    Reached* reached_;
};

// "" when both agree for up to maxSteps steps, else the first difference.
inline std::string Compare(const Start& start, int maxSteps, Reached* reached = nullptr) {
    NotingView view(start.cells, reached);
    DecodedProgram::State state;
    state.programCounter = start.programCounter;
    state.registers = start.registers;
    for (int reg = 1; reg <= kRegisters; ++reg)
        view.SetRegisterText(reg, IntToText(state.registers[reg - 1]));
    const DecodedProgram program([&](int cell) { return start.cells.CellText(cell); });
    Machine machine(view);
    machine.ProgramCounter = state.programCounter;
    const DecodedProgram::State initial = state;

    struct Seen {
        std::int32_t pc = 0;
        std::array<std::string, kRegisters> registers;
        std::optional<std::string> failure; // class and message
        bool halted = false;
        bool operator==(const Seen&) const = default;
        std::string Describe() const {
            std::string text = "pc=" + std::to_string(pc);
            for (const std::string& r : registers)
                text += " " + r;
            return text + (halted ? " halted" : "") + (failure ? " failed: " + *failure : "");
        }
    };
    const auto describe = [](const Exception& e) {
        return std::string(e.ClassName()) + ": " + e.Message();
    };
    Seen reference;
    int steps = 0;
    for (; steps < maxSteps; ++steps) {
        Seen decoded;
        try {
            reference.halted = machine.ExecuteStep() == Instruction::Stp;
        } catch (const Exception& e) {
            reference.failure = describe(e);
        }
        try {
            decoded.halted = program.Run(state, state.steps + 1);
        } catch (const Exception& e) {
            decoded.failure = describe(e);
        }
        reference.pc = machine.ProgramCounter;
        decoded.pc = state.programCounter;
        for (int reg = 1; reg <= kRegisters; ++reg) {
            reference.registers[reg - 1] = view.RegisterText(reg);
            decoded.registers[reg - 1] = IntToText(state.registers[reg - 1]);
        }
        const auto counted = std::uint64_t(steps + !reference.failure);
        if (!(reference == decoded) || state.steps != counted)
            return "step " + std::to_string(steps + 1) + ": the step gives " +
                   reference.Describe() + ", the decoded program " + decoded.Describe() +
                   " after " + std::to_string(state.steps) + " steps";
        if (reference.halted || reference.failure)
            break;
    }
    if (reached) {
        if (reference.failure) {
            reached->endings.insert(reference.failure->substr(0, reference.failure->find(':')));
            reached->outsideTheRows =
                reached->outsideTheRows || reference.pc < 1 || reference.pc > kRows;
        } else {
            reached->endings.insert(reference.halted ? "stp" : "limit");
        }
        if (reference.halted)
            for (int row = 1; row <= kRows; ++row) {
                const Instruction word = Decode(start.cells.CellText(InstructionCell(row)));
                if (word == Instruction::Stp)
                    continue;
                try {
                    const std::int32_t n = TextToInt(start.cells.CellText(OperandCell(row)));
                    if (word != Instruction::Jmp && (n < 1 || n > kRegisters))
                        reached->haltedPastABadRow = true;
                } catch (const EConvertError&) {
                    reached->haltedPastABadRow = true;
                }
            }
    }

    // All at once, from the start: the same end.
    DecodedProgram::State again = initial;
    std::optional<std::string> failure;
    bool halted = false;
    try {
        halted = program.Run(again, std::uint64_t(maxSteps));
    } catch (const Exception& e) {
        failure = describe(e);
    }
    if (again.programCounter != state.programCounter || again.registers != state.registers ||
        again.steps != state.steps || failure != reference.failure || halted != reference.halted)
        return "run at once: ends at pc=" + std::to_string(again.programCounter) + " after " +
               std::to_string(again.steps) +
               " steps, step by step at pc=" + std::to_string(state.programCounter) + " after " +
               std::to_string(state.steps);
    return "";
}

} // namespace decoded_check
