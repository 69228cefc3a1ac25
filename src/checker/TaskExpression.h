// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// An expected value: an integer expression over numbers and the start values of the registers.
#include "Task.h"

#include <cstdint>
#include <vector>

namespace zindel::task {

class Expression {
public:
    enum class Op {
        Number,
        Register,
        Negate,
        Add,
        Subtract,
        Multiply,
        Divide,
        Remainder,
        Min,
        Max
    };

    // Parts refer to the parts they are made of by the numbers Add gave them.
    struct Part {
        Op op;
        std::int64_t value = 0; // a number, or a register's index from 0
        int left = -1, right = -1;
        int column = 0;
        int depth = 1; // of the tree below the part, itself included; Add works it out
    };

    int Add(Part part);
    int Depth(int index) const { return parts_[static_cast<std::size_t>(index)].depth; }
    void SetRoot(int root) { root_ = root; }

    // The value for a case's start values. Throws TaskError, named with the case, for a division
    // by zero or a value beyond 64 bits.
    std::int64_t Evaluate(const TaskCase& c, int line) const { return Evaluate(root_, c, line); }

private:
    std::int64_t Evaluate(int index, const TaskCase& c, int line) const;

    std::vector<Part> parts_;
    int root_ = -1;
};

} // namespace zindel::task
