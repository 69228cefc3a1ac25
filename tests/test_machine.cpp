// SPDX-License-Identifier: GPL-3.0-or-later
#include "Convert.h"
#include "Cp1252.h"
#include "Exceptions.h"
#include "Machine.h"
#include "RecordingObserver.h"
#include "RunControl.h"

#include <gtest/gtest.h>

using namespace zindel;

namespace {

using Cause = MachineObserver::Cause;
using Change = RecordingObserver::Change;

// The message of the failure that the next step ends with, or "" when it succeeds.
std::string StepFailure(Machine& machine) {
    // Only the program's own Exception is turned into text; another kind escapes and fails the
    // test. A failure with an empty message would look like success here.
    try {
        machine.Step();
    } catch (const Exception& e) {
        return e.Message();
    }
    return {};
}

// The result counts from 0 while registers count from 1, so register 3 is found at index 2.
std::vector<std::int32_t> Registers(const Machine& machine) {
    std::vector<std::int32_t> out;
    for (int reg = 1; reg <= kRegisters; ++reg)
        out.push_back(machine.Register(reg));
    return out;
}

const std::vector<std::int32_t> kZeros(8, 0);

} // namespace

TEST(Machine, StartsWithTheInitialProgram) {
    const Machine machine;
    for (int cell = 1; cell <= kCells; ++cell) {
        SCOPED_TRACE(cell);
        // The instruction cell of row 1 is tested first, as it is the one exception among the
        // otherwise empty cells. The row numbers are the last block of cells, so the cell 4 places
        // after RowNumberCell(1) must read "5".
        const std::string expected = cell == InstructionCell(1) ? "stp"
                                     : cell >= RowNumberCell(1)
                                         ? std::to_string(cell - RowNumberCell(1) + 1)
                                         : "";
        EXPECT_EQ(machine.Cell(cell), expected);
    }
    EXPECT_EQ(Registers(machine), kZeros);
    EXPECT_EQ(machine.ProgramCounter(), 1);
}

TEST(Machine, InitialStpStaysOnRowOne) {
    ObservedMachine m;
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m.machine.Step(), Instruction::Stp);
    EXPECT_EQ(m.machine.ProgramCounter(), 1);
    // The pointer is told at each step, even though the row stays the same.
    EXPECT_EQ(m.seen.pointer, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(Registers(m.machine), kZeros);
    EXPECT_TRUE(m.seen.changes.empty());
}

TEST(Machine, EachInstructionChangesCounterAndRegisters) {
    // Instructions are matched exactly: "INC", " jmp" and "stp " are none of the known words, and
    // any such text, even an empty one, jumps to its operand. Operands are read more loosely: "
    // +03" and "$3" both mean 3. A step does not check where it leads, so a jump to -5 succeeds,
    // and an isz that skips in row 31 leaves the counter at 33.
    const struct {
        const char* name;
        int row;
        const char* instruction;
        const char* operand;
        std::int32_t before; // register 3 before
        // The counter after the step: the row plus 1, or plus 2 when isz finds 0, the operand for
        // a jump, and the unchanged row for stp.
        std::int32_t pc;
        std::int32_t after;
    } cases[] = {
        {"jmp", 4, "jmp", "9", 0, 9, 0},
        {"jmp to 0", 4, "jmp", "0", 0, 0, 0},
        {"jmp negative", 4, "jmp", "-5", 0, -5, 0},
        {"jmp far", 4, "jmp", "$7FFFFFFF", 0, 2147483647, 0},
        {"empty instruction", 4, "", "5", 0, 5, 0},
        {"capital JMP", 4, "JMP", "5", 0, 5, 0},
        {"Jmp", 4, "Jmp", "5", 0, 5, 0},
        {"blank before jmp", 4, " jmp", "5", 0, 5, 0},
        {"stp with blank", 4, "stp ", "5", 0, 5, 0},
        {"INC is a jump", 4, "INC", "3", 0, 3, 0},
        {"inc", 4, "inc", "3", 0, 5, 1},
        {"inc operand forms", 4, "inc", " +03", 6, 5, 7},
        {"inc hex operand", 4, "inc", "$3", 6, 5, 7},
        {"inc from -1", 4, "inc", "3", -1, 5, 0},
        {"dec", 4, "dec", "3", 2, 5, 1},
        {"dec below zero", 4, "dec", "3", 0, 5, -1},
        {"isz on 0 skips", 4, "isz", "3", 0, 6, 0},
        {"isz on 1", 4, "isz", "3", 1, 5, 1},
        {"isz on -1", 4, "isz", "3", -1, 5, -1},
        {"stp ignores operand", 4, "stp", "abc", 4, 4, 4},
        {"inc in row 31", 31, "inc", "3", 0, 32, 1},
        {"dec in row 31", 31, "dec", "3", 5, 32, 4},
        {"isz without skip in row 31", 31, "isz", "3", 2, 32, 2},
        {"jmp in row 31", 31, "jmp", "31", 0, 31, 0},
        {"isz skip in row 31", 31, "isz", "3", 0, 33, 0},
        {"isz skip in row 30", 30, "isz", "3", 0, 32, 0},
        {"inc at the top of the range", 4, "inc", "3", 2147483646, 5, 2147483647},
        {"dec at the bottom of the range", 4, "dec", "3", -2147483646, 5, -2147483647},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The machine starts with its counter on the given row and the given value in register 3;
        // the other registers are 0.
        ObservedMachine m(c.row, c.before);
        m.SetRow(c.row, c.instruction, c.operand);
        m.machine.Step();
        EXPECT_EQ(m.machine.ProgramCounter(), c.pc);
        std::vector<std::int32_t> registers(8, 0);
        registers[2] = c.after;
        EXPECT_EQ(Registers(m.machine), registers);
        // A register that changed is told with its old and new value, once.
        const std::vector<Change> told =
            c.after == c.before ? std::vector<Change>{}
                                : std::vector<Change>{{3, c.before, c.after, Cause::Step}};
        EXPECT_EQ(m.seen.changes, told);
        // The pointer shows the row that was executed, not the one that comes next: "jmp 9" in row
        // 4 tells 4, though the counter is then 9.
        EXPECT_EQ(m.seen.pointer, (std::vector<int>{c.row}));
    }
}

// The register under test goes 0, 1, 2, 1, so isz in row 4 finds 1 and the counter goes on to 5.
// Had a dec or inc gone to another register, the loop over all eight would show it.
TEST(Machine, IncDecAndIszReachEveryRegisterFromOneToEight) {
    for (int reg = 1; reg <= kRegisters; ++reg) {
        SCOPED_TRACE(reg);
        ObservedMachine m;
        const std::string operand = IntToText(reg);
        m.SetRow(1, "inc", operand);
        m.SetRow(2, "inc", operand);
        m.SetRow(3, "dec", operand);
        m.SetRow(4, "isz", operand);
        for (int step = 0; step < 4; ++step)
            m.machine.Step();
        EXPECT_EQ(m.machine.ProgramCounter(), 5); // register reg holds 1: no skip
        for (int other = 1; other <= kRegisters; ++other)
            EXPECT_EQ(m.machine.Register(other), other == reg ? 1 : 0);
        EXPECT_EQ(m.seen.changes, (std::vector<Change>{{reg, 0, 1, Cause::Step},
                                                       {reg, 1, 2, Cause::Step},
                                                       {reg, 2, 1, Cause::Step}}));
    }
}

// Three kinds of failure are covered: an operand that is no number, a register outside 1 to 8, and
// a count that would leave the range. Reading is strict at the end of the text and about signs, so
// "3 " and "-$3" fail where " +03" and "$3" pass. The lowest value is -2147483647, one above the
// smallest 32-bit number, so the range is symmetric.
TEST(Machine, FailedStepChangesNothingButThePointer) {
    const struct {
        const char* instruction;
        const char* operand;
        std::int32_t reg3;
        std::string message;
    } cases[] = {
        {"inc", "", 0, "'' is not a valid integer value"},
        {"jmp", "x", 0, "'x' is not a valid integer value"},
        {"", "", 0, "'' is not a valid integer value"},
        {"dec", "3 ", 0, "'3 ' is not a valid integer value"},
        {"isz", "-$3", 0, "'-$3' is not a valid integer value"},
        {"inc", "9", 0, "Register 9 gibt es nicht; die Register heißen 1 bis 8"_cp1252},
        {"dec", "0", 0, "Register 0 gibt es nicht; die Register heißen 1 bis 8"_cp1252},
        {"isz", "-1", 0, "Register -1 gibt es nicht; die Register heißen 1 bis 8"_cp1252},
        {"inc", "3", 2147483647, "Register 3 kann nicht über 2147483647 steigen"_cp1252},
        {"dec", "3", -2147483647, "Register 3 kann nicht unter -2147483647 fallen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        ObservedMachine m(7, c.reg3);
        m.SetRow(7, c.instruction, c.operand);
        EXPECT_EQ(StepFailure(m.machine), c.message);
        EXPECT_EQ(m.machine.ProgramCounter(), 7);
        EXPECT_EQ(m.machine.Register(3), c.reg3);
        EXPECT_TRUE(m.seen.changes.empty());
        // The pointer is told before the row is executed, so it marks the row that failed even
        // though counter and registers stay as they were.
        EXPECT_EQ(m.seen.pointer, (std::vector<int>{7}));
    }
}

TEST(Machine, CounterOutsideTheRowsFailsBeforeThePointerMoves) {
    // The values 32 and 33 are those a step in row 31 can leave behind, so a program that runs off
    // its end fails only at the following step. The smallest number is written as a difference
    // because 2147483648 does not fit an int, and the list needs one common type.
    for (std::int32_t pc : {0, -1, 32, 33, 62, 63, 93, 94, 2147483647, -2147483647 - 1}) {
        SCOPED_TRACE(pc);
        ObservedMachine m(pc);
        try {
            m.machine.Step();
            ADD_FAILURE() << "step succeeded";
        } catch (const ERangeError& e) {
            EXPECT_EQ(
                e.Message(),
                "Zeile " + std::to_string(pc) +
                    " gibt es nicht; der Programmzähler muss auf eine Zeile von 1 bis 31 zeigen"_cp1252);
        }
        EXPECT_EQ(m.machine.ProgramCounter(), pc);
        // The row is checked before anything is told, unlike a bad operand, which fails with the
        // pointer already on its row.
        EXPECT_TRUE(m.seen.pointer.empty());
    }
}

TEST(Machine, RepeatedFailureStaysOnTheRowUntilCorrected) {
    ObservedMachine m;
    m.SetRow(1, "inc", "");
    EXPECT_EQ(StepFailure(m.machine), "'' is not a valid integer value");
    // The second attempt must fail in the same way: the first neither moved the counter nor left
    // anything behind that would let the row pass.
    EXPECT_EQ(StepFailure(m.machine), "'' is not a valid integer value");
    EXPECT_EQ(m.machine.ProgramCounter(), 1);
    m.SetRow(1, "inc", "2");
    EXPECT_EQ(StepFailure(m.machine), "");
    EXPECT_EQ(m.machine.ProgramCounter(), 2);
    EXPECT_EQ(m.machine.Register(2), 1);
}

// Whichever cell of a row changes, its next step executes the row as it now stands.
TEST(Machine, ChangedCellTakesEffectAtTheNextStep) {
    ObservedMachine m;
    m.SetRow(1, "inc", "1");
    m.SetRow(2, "jmp", "1");
    // These two steps run "inc 1" and "jmp 1", which leaves register 1 at 1 and the counter back
    // on row 1. The two steps after the change to stp must then stay there, so register 1 keeps
    // its 1.
    m.machine.Step();
    m.machine.Step();
    m.machine.SetCell(InstructionCell(1), "stp");
    m.machine.Step();
    m.machine.Step();
    EXPECT_EQ(m.machine.ProgramCounter(), 1);
    EXPECT_EQ(m.machine.Register(1), 1);

    m.machine.SetCell(InstructionCell(1), "dec");
    m.machine.SetCell(OperandCell(1), "4");
    // Row 1 now reads "dec 4", so register 4 falls to -1 and the counter goes to row 2, whose
    // operand is spoiled and then mended below. Both cells of a row must count afresh, even after
    // the row has been executed before.
    m.machine.Step();
    EXPECT_EQ(m.machine.Register(4), -1);
    m.machine.SetCell(OperandCell(2), "x");
    EXPECT_EQ(StepFailure(m.machine), "'x' is not a valid integer value");
    m.machine.SetCell(OperandCell(2), "1");
    m.machine.Step();
    EXPECT_EQ(m.machine.ProgramCounter(), 1);
    // The row numbers are texts like any other, and the step never reads them.
    m.machine.SetCell(RowNumberCell(1), "inc");
    // The counter is on row 1 again, so "dec 4" runs a second time and takes register 4 from -1 to
    // -2. The text "inc" in the row number cell has no effect.
    m.machine.Step();
    EXPECT_EQ(m.machine.Register(4), -2);
}

// Every cell set is told, its text changed or not: a load replaces every cell a window shows.
TEST(Machine, EveryCellSetIsTold) {
    ObservedMachine m;
    m.machine.SetCell(OperandCell(5), "7");
    m.machine.SetCell(OperandCell(5), "7");
    m.machine.SetCell(RowNumberCell(2), "zwei");
    m.machine.SetCell(InstructionCell(1), "stp");
    // Operand cell 5 appears twice though its second text equals the first, and instruction cell 1
    // appears although it held "stp" from the start. An observer must not take a call as proof
    // that the text differs.
    EXPECT_EQ(m.seen.cells, (std::vector<int>{OperandCell(5), OperandCell(5), RowNumberCell(2),
                                              InstructionCell(1)}));
    EXPECT_EQ(m.machine.Cell(OperandCell(5)), "7");
    EXPECT_EQ(m.machine.Cell(RowNumberCell(2)), "zwei");
    EXPECT_EQ(m.machine.Cell(InstructionCell(1)), "stp");
}

TEST(Machine, ACountButtonAddsAMatchUpToTheLargestValue) {
    // Register 3 starts one below the largest value, so the first match just fits and a second one
    // must be refused.
    ObservedMachine m(1, 2147483646);
    m.machine.AddMatch(3);
    m.machine.AddMatch(5);
    EXPECT_EQ(m.seen.changes, (std::vector<Change>{{3, 2147483646, 2147483647, Cause::CountButton},
                                                   {5, 0, 1, Cause::CountButton}}));
    // The list is emptied so that the check after the refusal sees only what the failed call told,
    // which must be nothing.
    m.seen.changes.clear();
    try {
        m.machine.AddMatch(3);
        ADD_FAILURE() << "a match beyond the range was added";
    } catch (const ERangeError& e) {
        EXPECT_EQ(e.Message(), "Register 3 kann nicht über 2147483647 steigen"_cp1252);
    }
    EXPECT_EQ(m.machine.Register(3), 2147483647);
    EXPECT_TRUE(m.seen.changes.empty());
    // A count button is no step, so the pointer is not told, neither by the matches that were
    // added nor by the refused one.
    EXPECT_TRUE(m.seen.pointer.empty());
}

TEST(Machine, ResetClearsRegistersAndCounterAndTellsEveryRegister) {
    // Register 3 starts at -4 and the step "inc 5" sets register 5 to 1, so the reset finds two
    // registers that differ from 0 and a counter on row 2.
    ObservedMachine m(1, -4);
    m.SetRow(1, "inc", "5");
    m.machine.Step();
    // What the step told is dropped here, so that the lists compared below hold the reset alone.
    m.seen.changes.clear();
    m.seen.pointer.clear();
    m.machine.Reset();
    EXPECT_EQ(Registers(m.machine), kZeros);
    EXPECT_EQ(m.machine.ProgramCounter(), 1);
    // Every box is painted empty again, so every register is told, changed or not.
    std::vector<Change> told;
    // The old value in each message is the one before the reset: -4 for register 3, 1 for register
    // 5, and 0 for the other six, which are told as a change from 0 to 0.
    for (int reg = 1; reg <= kRegisters; ++reg)
        told.push_back({reg, reg == 3 ? -4 : reg == 5 ? 1 : 0, 0, Cause::Reset});
    EXPECT_EQ(m.seen.changes, told);
    EXPECT_EQ(m.seen.pointer, (std::vector<int>{1}));
    // A reset leaves the program alone: the cells keep their texts.
    EXPECT_EQ(m.machine.Cell(InstructionCell(1)), "inc");
}

// Every observer hears every change, in the order they were added.
TEST(Machine, EveryObserverHearsEveryChange) {
    ObservedMachine m;
    RecordingObserver second;
    // The second observer is added before the row is set, so both have heard the same calls from
    // here on and their lists can be compared whole.
    m.machine.AddObserver(second);
    m.SetRow(1, "inc", "2");
    m.machine.Step();
    m.machine.AddMatch(8);
    m.machine.Reset();
    EXPECT_EQ(second.changes, m.seen.changes);
    EXPECT_EQ(second.pointer, m.seen.pointer);
    EXPECT_EQ(second.cells, (std::vector<int>{InstructionCell(1), OperandCell(1)}));
    // One change comes from the step, one from the count button and eight from the reset. The
    // count keeps the comparison above from passing with two empty lists.
    EXPECT_EQ(second.changes.size(), std::size_t(10));
}

TEST(RunControl, StepsOnlyWhileRunningAndNoReportIsOpenOrJustClosed) {
    using namespace std::chrono_literals;
    RunControl run;
    // The moments are handed in and computed from t0, so the test runs through hours without
    // waiting.
    const auto t0 = RunControl::Clock::now();
    EXPECT_FALSE(run.StepDue(t0));
    EXPECT_TRUE(run.Toggle());
    EXPECT_TRUE(run.StepDue(t0));
    run.ReportOpened();
    // While a report is open no step is due, however much time goes by; only its closing starts
    // the pause.
    EXPECT_FALSE(run.StepDue(t0 + 1h));
    run.ReportClosedAt(t0 + 10s);
    // A pupil needs about a second to reach "Stopp" once the report is closed.
    EXPECT_FALSE(run.StepDue(t0 + 10s));
    // One second after the close is still too early, and two seconds are enough, so the pause ends
    // somewhere after 11 s and no later than 12 s.
    EXPECT_FALSE(run.StepDue(t0 + 11s));
    EXPECT_TRUE(run.StepDue(t0 + 12s));
    EXPECT_FALSE(run.Toggle());
    // An hour lies far beyond the pause, so it is the second Toggle alone that holds the step back
    // here.
    EXPECT_FALSE(run.StepDue(t0 + 1h));
}
