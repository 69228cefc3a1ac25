// SPDX-License-Identifier: GPL-3.0-or-later
#include "Convert.h"
#include "Cp1252.h"
#include "Exceptions.h"
#include "FakeView.h"
#include "Machine.h"
#include "RunControl.h"

#include <gtest/gtest.h>

using namespace zindel;

namespace {

class MachineTest : public ::testing::Test {
protected:
    // The message of the failure that the next step ends with, or "" when it succeeds.
    std::string StepFailure() {
        try {
            machine.ExecuteStep();
        } catch (const Exception& e) {
            return e.Message();
        }
        return {};
    }

    std::vector<std::string> Registers() const {
        std::vector<std::string> out;
        for (int reg = 1; reg <= kRegisters; ++reg)
            out.push_back(view.RegisterText(reg));
        return out;
    }

    FakeView view;
    Machine machine{view};
};

using Regs = std::vector<std::string>;
const Regs kZeros(8, "0");

} // namespace

TEST_F(MachineTest, InitialStpStaysOnRowOne) {
    for (int i = 0; i < 3; ++i)
        machine.ExecuteStep();
    EXPECT_EQ(machine.ProgramCounter, 1);
    EXPECT_EQ(view.pointer, (std::vector<std::pair<int, int>>(3, {0, 1})));
    EXPECT_EQ(Registers(), kZeros);
    EXPECT_TRUE(view.matches.empty());
}

TEST_F(MachineTest, EachInstructionChangesCounterRegistersAndMatches) {
    const struct {
        const char* name;
        int row;
        const char* instruction;
        const char* operand;
        const char* before; // register 3 before
        std::int32_t pc;
        const char* after;
        std::vector<FakeView::Match> matches;
    } cases[] = {
        {"jmp", 4, "jmp", "9", "0", 9, "0", {}},
        {"jmp to 0", 4, "jmp", "0", "0", 0, "0", {}},
        {"jmp negative", 4, "jmp", "-5", "0", -5, "0", {}},
        {"jmp far", 4, "jmp", "$7FFFFFFF", "0", 2147483647, "0", {}},
        {"empty instruction", 4, "", "5", "0", 5, "0", {}},
        {"capital JMP", 4, "JMP", "5", "0", 5, "0", {}},
        {"Jmp", 4, "Jmp", "5", "0", 5, "0", {}},
        {"blank before jmp", 4, " jmp", "5", "0", 5, "0", {}},
        {"stp with blank", 4, "stp ", "5", "0", 5, "0", {}},
        {"INC is a jump", 4, "INC", "3", "0", 3, "0", {}},
        {"inc", 4, "inc", "3", "0", 5, "1", {{3, 1, true}}},
        {"inc operand forms", 4, "inc", " +03", "6", 5, "7", {{3, 7, true}}},
        {"inc hex operand", 4, "inc", "$3", "6", 5, "7", {{3, 7, true}}},
        {"inc from -1 draws match 0", 4, "inc", "3", "-1", 5, "0", {{3, 0, true}}},
        {"dec", 4, "dec", "3", "2", 5, "1", {{3, 2, false}}},
        {"dec below zero erases match 0", 4, "dec", "3", "0", 5, "-1", {{3, 0, false}}},
        {"isz on 0 skips", 4, "isz", "3", "0", 6, "0", {}},
        {"isz on 1", 4, "isz", "3", "1", 5, "1", {}},
        {"isz on -1", 4, "isz", "3", "-1", 5, "-1", {}},
        {"stp ignores operand", 4, "stp", "abc", "4", 4, "4", {}},
        {"inc in row 31", 31, "inc", "3", "0", 32, "1", {{3, 1, true}}},
        {"dec in row 31", 31, "dec", "3", "5", 32, "4", {{3, 5, false}}},
        {"isz without skip in row 31", 31, "isz", "3", "2", 32, "2", {}},
        {"jmp in row 31", 31, "jmp", "31", "0", 31, "0", {}},
        {"isz skip in row 31", 31, "isz", "3", "0", 33, "0", {}},
        {"isz skip in row 30", 30, "isz", "3", "0", 32, "0", {}},
        {"inc at the top of the range",
         4,
         "inc",
         "3",
         "2147483646",
         5,
         "2147483647",
         {{3, 2147483647, true}}},
        {"dec at the bottom of the range",
         4,
         "dec",
         "3",
         "-2147483646",
         5,
         "-2147483647",
         {{3, -2147483646, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeView v;
        Machine m(v);
        v.SetRow(c.row, c.instruction, c.operand);
        v.SetRegisterText(3, c.before);
        m.ProgramCounter = c.row;
        m.ExecuteStep();
        EXPECT_EQ(m.ProgramCounter, c.pc);
        EXPECT_EQ(v.RegisterText(3), c.after);
        EXPECT_EQ(v.matches, c.matches);
        EXPECT_EQ(v.pointer, (std::vector<std::pair<int, int>>{{0, c.row}}));
        for (int reg : {1, 2, 4, 5, 6, 7, 8})
            EXPECT_EQ(v.RegisterText(reg), "0");
    }
}

TEST_F(MachineTest, IncDecAndIszReachEveryRegisterFromOneToEight) {
    for (int reg = 1; reg <= kRegisters; ++reg) {
        SCOPED_TRACE(reg);
        FakeView v;
        Machine m(v);
        const std::string operand = IntToText(reg);
        v.SetRow(1, "inc", operand);
        v.SetRow(2, "inc", operand);
        v.SetRow(3, "dec", operand);
        v.SetRow(4, "isz", operand);
        for (int step = 0; step < 4; ++step)
            m.ExecuteStep();
        EXPECT_EQ(m.ProgramCounter, 5); // register reg holds 1: no skip
        for (int other = 1; other <= kRegisters; ++other)
            EXPECT_EQ(v.RegisterText(other), other == reg ? "1" : "0");
        EXPECT_EQ(v.matches,
                  (std::vector<FakeView::Match>{{reg, 1, true}, {reg, 2, true}, {reg, 2, false}}));
    }
}

TEST_F(MachineTest, FailedStepChangesNothingButThePointer) {
    const struct {
        const char* instruction;
        const char* operand;
        const char* reg3;
        std::string message;
    } cases[] = {
        {"inc", "", "0", "'' is not a valid integer value"},
        {"jmp", "x", "0", "'x' is not a valid integer value"},
        {"", "", "0", "'' is not a valid integer value"},
        {"dec", "3 ", "0", "'3 ' is not a valid integer value"},
        {"isz", "-$3", "0", "'-$3' is not a valid integer value"},
        {"inc", "9", "0", "Register 9 gibt es nicht; die Register heißen 1 bis 8"_cp1252},
        {"dec", "0", "0", "Register 0 gibt es nicht; die Register heißen 1 bis 8"_cp1252},
        {"isz", "-1", "0", "Register -1 gibt es nicht; die Register heißen 1 bis 8"_cp1252},
        {"inc", "3", "2147483647", "Register 3 kann nicht über 2147483647 steigen"_cp1252},
        {"dec", "3", "-2147483647", "Register 3 kann nicht unter -2147483647 fallen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        FakeView v;
        Machine m(v);
        v.SetRow(7, c.instruction, c.operand);
        v.SetRegisterText(3, c.reg3);
        m.ProgramCounter = 7;
        try {
            m.ExecuteStep();
            ADD_FAILURE() << "step succeeded";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_EQ(m.ProgramCounter, 7);
        EXPECT_EQ(v.RegisterText(3), c.reg3);
        EXPECT_TRUE(v.matches.empty());
        EXPECT_EQ(v.pointer, (std::vector<std::pair<int, int>>{{0, 7}}));
    }
}

TEST_F(MachineTest, CounterOutsideTheRowsFailsWithoutTouchingTheView) {
    for (std::int32_t pc : {0, -1, 32, 33, 62, 63, 93, 94, 2147483647, -2147483647 - 1}) {
        SCOPED_TRACE(pc);
        FakeView v;
        Machine m(v);
        m.ProgramCounter = pc;
        try {
            m.ExecuteStep();
            ADD_FAILURE() << "step succeeded";
        } catch (const ERangeError& e) {
            EXPECT_EQ(
                e.Message(),
                "Zeile " + std::to_string(pc) +
                    " gibt es nicht; der Programmzähler muss auf eine Zeile von 1 bis 31 zeigen"_cp1252);
        }
        EXPECT_EQ(m.ProgramCounter, pc);
        EXPECT_TRUE(v.pointer.empty());
    }
}

TEST_F(MachineTest, RepeatedFailureStaysOnTheRowUntilCorrected) {
    view.SetRow(1, "inc", "");
    EXPECT_EQ(StepFailure(), "'' is not a valid integer value");
    EXPECT_EQ(StepFailure(), "'' is not a valid integer value");
    EXPECT_EQ(machine.ProgramCounter, 1);
    view.SetRow(1, "inc", "2");
    EXPECT_EQ(StepFailure(), "");
    EXPECT_EQ(machine.ProgramCounter, 2);
    EXPECT_EQ(view.RegisterText(2), "1");
}

TEST_F(MachineTest, ChangedCellTakesEffectAtTheNextStep) {
    view.SetRow(1, "inc", "1");
    view.SetRow(2, "jmp", "1");
    machine.ExecuteStep();
    machine.ExecuteStep();
    view.SetRow(1, "stp", "");
    machine.ExecuteStep();
    machine.ExecuteStep();
    EXPECT_EQ(machine.ProgramCounter, 1);
    EXPECT_EQ(view.RegisterText(1), "1");
}

TEST_F(MachineTest, ResetClearsRegistersAndCounter) {
    view.SetRow(1, "inc", "5");
    machine.ExecuteStep();
    view.SetRegisterText(8, "-4");
    view.pointer.clear();
    machine.Reset();
    EXPECT_EQ(Registers(), kZeros);
    EXPECT_EQ(machine.ProgramCounter, 1);
    EXPECT_EQ(view.pointer, (std::vector<std::pair<int, int>>{{0, 1}}));
    EXPECT_EQ(view.CellText(InstructionCell(1)), "inc");
}

TEST(RunControl, StepsOnlyWhileRunningAndNoReportIsOpenOrJustClosed) {
    using namespace std::chrono_literals;
    RunControl run;
    const auto t0 = RunControl::Clock::now();
    EXPECT_FALSE(run.StepDue(t0));
    EXPECT_TRUE(run.Toggle());
    EXPECT_TRUE(run.StepDue(t0));
    run.ReportOpened();
    EXPECT_FALSE(run.StepDue(t0 + 1h));
    run.ReportClosedAt(t0 + 10s);
    // A pupil needs about a second to reach "Stopp" once the report is closed.
    EXPECT_FALSE(run.StepDue(t0 + 10s));
    EXPECT_FALSE(run.StepDue(t0 + 11s));
    EXPECT_TRUE(run.StepDue(t0 + 12s));
    EXPECT_FALSE(run.Toggle());
    EXPECT_FALSE(run.StepDue(t0 + 1h));
}
