// SPDX-License-Identifier: GPL-3.0-or-later
#include "MemoryView.h"

#include "Convert.h"

namespace zindel {

// Fills in the starting texts, shifting numbers from 1 to slots from 0: row 1's number, cell 63,
// sits in slot 62.
MemoryView::MemoryView() {
    cells_[InstructionCell(1) - 1] = "stp";
    for (int row = 1; row <= kRows; ++row)
        cells_[RowNumberCell(row) - 1] = IntToText(row);
    registers_.fill("0");
}

} // namespace zindel
