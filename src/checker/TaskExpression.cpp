// SPDX-License-Identifier: GPL-3.0-or-later
#include "TaskExpression.h"

#include <algorithm>
#include <limits>
#include <string>

namespace zindel::task {

namespace {

// Keeps an expression tree as a flat list of parts that name their operands by index, so operands
// are added before the part that uses them. Add records each part's depth, which the parser limits
// because Evaluate recurses once per level. Evaluate works out operands first and checks the
// 64-bit arithmetic at every step, with AtStart ending an error message with the case's start
// values.
std::string AtStart(const TaskCase& c) {
    return (c.named.empty() ? " " : " bei ") + StartValues(c);
}

} // namespace

// An index of -1 means no operand. In R1*R2+1 the registers have depth 1, the product 2 and the
// sum 3.
int Expression::Add(Part part) {
    part.depth = 1;
    for (const int below : {part.left, part.right})
        if (below >= 0)
            part.depth = std::max(part.depth, Depth(below) + 1);
    parts_.push_back(part);
    return static_cast<int>(parts_.size()) - 1;
}

std::int64_t Expression::Evaluate(int index, const TaskCase& c, int line) const {
    const Part& p = parts_[static_cast<std::size_t>(index)];
    const auto overflow = [&]() -> std::int64_t {
        throw TaskError(line, p.column, "der Wert wird zu groß für diese Rechnung" + AtStart(c));
    };
    if (p.op == Op::Number)
        return p.value;
    if (p.op == Op::Register)
        return c.start[static_cast<std::size_t>(p.value)];
    const std::int64_t a = Evaluate(p.left, c, line);
    if (p.op == Op::Negate)
        return a == std::numeric_limits<std::int64_t>::min() ? overflow() : -a;
    const std::int64_t b = Evaluate(p.right, c, line);
    std::int64_t result = 0;
    switch (p.op) {
    case Op::Add:
        return __builtin_add_overflow(a, b, &result) ? overflow() : result;
    case Op::Subtract:
        return __builtin_sub_overflow(a, b, &result) ? overflow() : result;
    case Op::Multiply:
        return __builtin_mul_overflow(a, b, &result) ? overflow() : result;
    case Op::Divide:
    case Op::Remainder:
        if (b == 0)
            throw TaskError(line, p.column, "Division durch 0" + AtStart(c));
        // The quotient would be 2^63, one beyond the range, and C++ leaves % undefined for this
        // pair as well, so both operators report it.
        if (a == std::numeric_limits<std::int64_t>::min() && b == -1)
            return overflow();
        // Both round toward zero: -7/2 gives -3 and -7%2 gives -1.
        return p.op == Op::Divide ? a / b : a % b;
    case Op::Min:
        return std::min(a, b);
    default:
        return std::max(a, b);
    }
}

} // namespace zindel::task
