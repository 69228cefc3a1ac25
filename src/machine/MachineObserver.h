// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace zindel {

// What a front end hears of the machine: every change of its state, as it happens. A failure
// reaches the caller of the step or the click as an exception of the failure family.
class MachineObserver {
public:
    // What changed a register. A front end that paints matches needs it: a step paints before
    // it shows the new count, a count button shows the count first, and a reset repaints every
    // box, changed or not.
    enum class Cause { Step, CountButton, Reset };

    virtual void CellChanged(int /*cell*/) {}
    virtual void RegisterChanged(int /*reg*/, std::int32_t /*from*/, std::int32_t /*to*/,
                                 Cause /*cause*/) {}
    // The pointer now stands beside this row, 1 to kRows.
    virtual void PointerMoved(int /*row*/) {}

protected:
    ~MachineObserver() = default;
};

} // namespace zindel
