// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Machine.h"

#include <cstdint>
#include <string>
#include <vector>

// An observer that records what the machine tells it.
struct RecordingObserver : zindel::MachineObserver {
    // A register change with both values, so that a test can check the step and not just the
    // result.
    struct Change {
        int reg;
        std::int32_t from, to;
        Cause cause;
        bool operator==(const Change&) const = default;
    };

    void CellChanged(int cell) override { cells.push_back(cell); }
    void RegisterChanged(int reg, std::int32_t from, std::int32_t to, Cause cause) override {
        changes.push_back({reg, from, to, cause});
    }
    void PointerMoved(int row) override { pointer.push_back(row); }

    std::vector<int> cells;
    std::vector<Change> changes;
    std::vector<int> pointer;
};

// A machine at a counter and a register 3, with a recorder listening.
struct ObservedMachine {
    // reg3 goes to index 2, as registers count from 1; the others start at 0. Listening begins in
    // the body, when seen is already built.
    explicit ObservedMachine(std::int32_t pc = 1, std::int32_t reg3 = 0)
        : machine(zindel::DecodedProgram::State{pc, {0, 0, reg3, 0, 0, 0, 0, 0}, 0}) {
        machine.AddObserver(seen);
    }
    void SetRow(int row, const std::string& instruction, const std::string& operand) {
        machine.SetCell(zindel::InstructionCell(row), instruction);
        machine.SetCell(zindel::OperandCell(row), operand);
        // Drops the cell reports gathered so far, so that setting up a row does not mix with what
        // the test does next; changes and pointer stay.
        seen.cells.clear();
    }

    zindel::Machine machine;
    RecordingObserver seen;
};
