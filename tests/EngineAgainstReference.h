// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The engine held against the rules written out plainly: the same program and registers run
// through the machine step by step, as a window drives it, and through a reference step that
// shares no code with it, compared after every step (counter, registers, the pointer's row,
// the register changes told, the end of the run, a failure's class and message); and once more
// run all at once, as a checker runs it. Shared by the fuzz target and the tests that replay
// its corpus and run seeded random programs.
#include "DecodedProgram.h"
#include "Exceptions.h"
#include "Machine.h"
#include "RecordingObserver.h"
#include "ReferenceChecker.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace engine_check {

using namespace zindel;

// A machine to start from: the rows, the registers and the counter.
struct Start {
    reference::Program rows;
    reference::Registers registers{};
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
    constexpr std::int32_t kEdges[] = {0,          1,          -1,          2,
                                       2147483647, 2147483646, -2147483647, -2147483646};
    Start start;
    for (std::int32_t& reg : start.registers) {
        const std::uint8_t b = byte();
        reg = b < 8 ? kEdges[b] : static_cast<std::int32_t>(b % 16) - 3;
    }
    const std::uint8_t counter = byte();
    start.programCounter = counter < 200 ? counter % 34 : static_cast<std::int32_t>(counter) * 1000;
    static const char* const kWords[] = {"jmp", "inc", "dec", "isz", "stp", "", "Inc"};
    for (reference::Row& row : start.rows) {
        const std::uint8_t word = byte();
        row.instruction = word % 8 < 7 ? kWords[word % 8] : line();
        row.operand = line();
    }
    return start;
}

// What a step did, by the rules.
struct Seen {
    std::int32_t pc = 0;
    reference::Registers registers{};
    std::optional<int> pointer;                      // the row the pointer was put beside
    std::optional<RecordingObserver::Change> change; // a register that changed
    std::optional<std::string> failure;              // class and message
    bool halted = false;
    bool operator==(const Seen&) const = default;
    std::string Describe() const {
        std::string text = "pc=" + std::to_string(pc);
        for (const std::int32_t r : registers)
            text += " " + std::to_string(r);
        if (pointer)
            text += " pointer at " + std::to_string(*pointer);
        if (change)
            text += " R" + std::to_string(change->reg) + " " + std::to_string(change->from) + "->" +
                    std::to_string(change->to);
        return text + (halted ? " halted" : "") + (failure ? " failed: " + *failure : "");
    }
};

// One step as the rules give it, from the counter and registers in seen.
inline Seen ReferenceStep(const reference::Program& rows, Seen seen) {
    seen.pointer.reset();
    seen.change.reset();
    seen.halted = false;
    const auto fail = [&](const char* kind, const std::string& message) {
        seen.failure = std::string(kind) + ": " + message;
        return seen;
    };
    if (seen.pc < 1 || seen.pc > 31)
        return fail("ERangeError", "Zeile " + std::to_string(seen.pc) +
                                       " gibt es nicht; der Programmz\xE4hler muss auf eine "
                                       "Zeile von 1 bis 31 zeigen");
    seen.pointer = seen.pc;
    const reference::Row& row = rows[static_cast<std::size_t>(seen.pc - 1)];
    if (row.instruction == "stp") {
        seen.halted = true;
        return seen;
    }
    const std::optional<std::int32_t> n = reference::Number(row.operand);
    if (!n)
        return fail("EConvertError", reference::Quoted(row.operand));
    const bool inc = row.instruction == "inc", dec = row.instruction == "dec",
               isz = row.instruction == "isz";
    if (!inc && !dec && !isz) {
        seen.pc = *n;
        return seen;
    }
    if (*n < 1 || *n > 8)
        return fail("ERangeError", "Register " + std::to_string(*n) +
                                       " gibt es nicht; die Register hei\xDF"
                                       "en 1 bis 8");
    std::int32_t& value = seen.registers[static_cast<std::size_t>(*n - 1)];
    if (inc && value == 2147483647)
        return fail("ERangeError", "Register " + std::to_string(*n) +
                                       " kann nicht \xFC"
                                       "ber 2147483647 steigen");
    if (dec && value <= -2147483647)
        return fail("ERangeError",
                    "Register " + std::to_string(*n) + " kann nicht unter -2147483647 fallen");
    seen.pc += isz && value == 0 ? 2 : 1;
    if (inc || dec) {
        const std::int32_t from = value;
        value += inc ? 1 : -1;
        seen.change = RecordingObserver::Change{*n, from, value, MachineObserver::Cause::Step};
    }
    return seen;
}

// What the runs reached, for a test that must show it reached every corner.
struct Reached {
    std::set<int> rows;             // executed, successfully or not
    std::set<int> registers;        // changed by inc or dec
    std::set<std::string> endings;  // "stp", "limit", or the failure's class
    bool outsideTheRows = false;    // a run that failed on a counter outside 1 to 31
    bool haltedPastABadRow = false; // halted with an unreadable operand in a row never run
};

// "" when the engine and the rules agree for up to maxSteps steps, else the first difference.
inline std::string Compare(const Start& start, int maxSteps, Reached* reached = nullptr) {
    DecodedProgram::State initial;
    initial.programCounter = start.programCounter;
    initial.registers = start.registers;
    Machine machine(initial);
    for (int row = 1; row <= kRows; ++row) {
        machine.SetCell(InstructionCell(row), start.rows[std::size_t(row - 1)].instruction);
        machine.SetCell(OperandCell(row), start.rows[std::size_t(row - 1)].operand);
    }
    RecordingObserver told;
    machine.AddObserver(told);

    Seen reference;
    reference.pc = start.programCounter;
    reference.registers = start.registers;
    int steps = 0;
    for (; steps < maxSteps; ++steps) {
        reference = ReferenceStep(start.rows, reference);
        Seen engine;
        told.pointer.clear();
        told.changes.clear();
        try {
            engine.halted = machine.Step() == Instruction::Stp;
        } catch (const Exception& e) {
            engine.failure = std::string(e.ClassName()) + ": " + e.Message();
        }
        engine.pc = machine.ProgramCounter();
        for (int reg = 1; reg <= kRegisters; ++reg)
            engine.registers[std::size_t(reg - 1)] = machine.Register(reg);
        if (told.pointer.size() == 1)
            engine.pointer = told.pointer.front();
        if (told.changes.size() == 1)
            engine.change = told.changes.front();
        if (!(reference == engine) || told.pointer.size() > 1 || told.changes.size() > 1)
            return "step " + std::to_string(steps + 1) + ": the rules give " +
                   reference.Describe() + ", the machine " + engine.Describe();
        if (reached) {
            if (reference.pointer)
                reached->rows.insert(*reference.pointer);
            if (reference.change)
                reached->registers.insert(reference.change->reg);
        }
        if (reference.halted || reference.failure)
            break;
    }
    const std::uint64_t executed = std::uint64_t(steps) + (steps < maxSteps && !reference.failure);
    if (reached) {
        if (reference.failure) {
            reached->endings.insert(reference.failure->substr(0, reference.failure->find(':')));
            reached->outsideTheRows =
                reached->outsideTheRows || reference.pc < 1 || reference.pc > kRows;
        } else {
            reached->endings.insert(reference.halted ? "stp" : "limit");
        }
        if (reference.halted)
            for (const reference::Row& row : start.rows) {
                const std::optional<std::int32_t> n = reference::Number(row.operand);
                const bool onRegister = row.instruction == "inc" || row.instruction == "dec" ||
                                        row.instruction == "isz";
                if (row.instruction != "stp" && (!n || (onRegister && (*n < 1 || *n > 8))))
                    reached->haltedPastABadRow = true;
            }
    }

    // All at once, from the start: the same end after as many steps.
    const DecodedProgram program([&](int cell) { return machine.Cell(cell); });
    DecodedProgram::State again = initial;
    std::optional<std::string> failure;
    bool halted = false;
    try {
        halted = program.Run(again, std::uint64_t(maxSteps));
    } catch (const Exception& e) {
        failure = std::string(e.ClassName()) + ": " + e.Message();
    }
    if (again.programCounter != reference.pc || again.registers != reference.registers ||
        again.steps != executed || failure != reference.failure || halted != reference.halted)
        return "run at once: ends at pc=" + std::to_string(again.programCounter) + " after " +
               std::to_string(again.steps) +
               " steps, by the rules at pc=" + std::to_string(reference.pc) + " after " +
               std::to_string(executed);
    return "";
}

} // namespace engine_check
