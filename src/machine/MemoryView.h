// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Machine.h"

#include <array>
#include <string>

namespace zindel {

// A machine view without a screen: cells and registers as plain texts, pointer and matches
// unseen. The initial state is the window's: "stp" in row 1, row numbers, registers at "0".
class MemoryView : public MachineView {
public:
    MemoryView();

    std::string CellText(int cell) const override { return cells_[cell - 1]; }
    void SetCellText(int cell, std::string text) { cells_[cell - 1] = std::move(text); }
    std::string RegisterText(int reg) const override { return registers_[reg - 1]; }
    void SetRegisterText(int reg, const std::string& text) override { registers_[reg - 1] = text; }
    void MovePointer(int, int) override {}
    void DrawMatch(int, std::int32_t) override {}
    void EraseMatch(int, std::int32_t) override {}

private:
    std::array<std::string, kCells> cells_;
    std::array<std::string, kRegisters> registers_;
};

} // namespace zindel
