// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Machine.h"
#include "MemoryView.h"

#include <string>
#include <vector>

// A machine view that records what the step asks of the window.
class FakeView : public zindel::MemoryView {
public:
    // One request to draw or erase; the defaulted comparison lets a test compare a whole recorded
    // list with an expected one.
    struct Match {
        int reg;
        std::int32_t k;
        bool drawn;
        bool operator==(const Match&) const = default;
    };

    void MovePointer(int offset, int row) override { pointer.push_back({offset, row}); }
    // Drawing and erasing go to the same list, told apart by the flag, so that their order
    // relative to each other is kept.
    void DrawMatch(int reg, std::int32_t k) override { matches.push_back({reg, k, true}); }
    void EraseMatch(int reg, std::int32_t k) override { matches.push_back({reg, k, false}); }

    void SetRow(int row, std::string instruction, std::string operand) {
        SetCellText(zindel::InstructionCell(row), std::move(instruction));
        SetCellText(zindel::OperandCell(row), std::move(operand));
    }

    std::vector<std::pair<int, int>> pointer;
    std::vector<Match> matches;
};
