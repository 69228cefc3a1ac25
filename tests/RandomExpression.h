// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Random expressions of a task file as trees, worked out from the tree and written as text
// with only the parentheses that the grouping rules need: * / % before + -, both left to
// right, a sign binding to the factor after it. Whatever reads the text must find the tree's
// value.
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>

namespace random_expression {

class Node {
public:
    enum Op { Number, Register, Negate, Add, Subtract, Multiply, Divide, Remainder, Min, Max };

    static std::unique_ptr<Node> Make(std::mt19937& random, int depth) {
        auto n = std::make_unique<Node>();
        const auto pick = [&](unsigned k) { return static_cast<int>(random() % k); };
        if (depth == 0 || pick(4) == 0) {
            n->op = pick(2) ? Number : Register;
            n->value = n->op == Number ? pick(13) : 1 + pick(3);
            return n;
        }
        n->op = static_cast<Op>(Negate + pick(8));
        n->left = Make(random, depth - 1);
        if (n->op != Negate)
            n->right = Make(random, depth - 1);
        // How it is written, where the rules leave a choice.
        n->extraParentheses = pick(8) == 0;
        n->blank = pick(3) == 0 ? " " : pick(5) == 0 ? "\t" : "";
        n->upperCase = pick(4) == 0;
        return n;
    }

    // The value for R1 to R3, or nothing for a division by 0.
    std::optional<std::int64_t> Value(std::int64_t r1, std::int64_t r2, std::int64_t r3) const {
        if (op == Number)
            return value;
        if (op == Register)
            return value == 1 ? r1 : value == 2 ? r2 : r3;
        const auto a = left->Value(r1, r2, r3);
        if (!a)
            return std::nullopt;
        if (op == Negate)
            return -*a;
        const auto b = right->Value(r1, r2, r3);
        if (!b || ((op == Divide || op == Remainder) && *b == 0))
            return std::nullopt;
        switch (op) {
        case Add:
            return *a + *b;
        case Subtract:
            return *a - *b;
        case Multiply:
            return *a * *b;
        case Divide:
            return *a / *b; // C++ truncates toward zero, as the task's rules do
        case Remainder:
            return *a % *b;
        case Min:
            return *a < *b ? *a : *b;
        default:
            return *a > *b ? *a : *b;
        }
    }

    std::string Text() const {
        std::string text;
        switch (op) {
        case Number:
            return std::to_string(value);
        case Register:
            return "R" + std::to_string(value);
        case Negate:
            text = "-" + Inner(*left, left->Binding() < 3);
            break;
        case Min:
        case Max:
            text =
                std::string(op == Min ? (upperCase ? "MIN" : "min") : (upperCase ? "Max" : "max")) +
                "(" + left->Text() + "," + blank + right->Text() + ")";
            break;
        default: {
            static const char kSigns[] = "+-*/%";
            const char sign = kSigns[op - Add];
            // Left to right: an operand of the same level stands unbracketed on the left only.
            text = Inner(*left, left->Binding() < Binding()) + blank + sign + blank +
                   Inner(*right, right->Binding() <= Binding());
        }
        }
        return extraParentheses ? "(" + text + ")" : text;
    }

private:
    // How tightly the written form holds together: sums 1, products 2, signs 3, the rest 4.
    int Binding() const {
        if (extraParentheses)
            return 4;
        switch (op) {
        case Add:
        case Subtract:
            return 1;
        case Multiply:
        case Divide:
        case Remainder:
            return 2;
        case Negate:
            return 3;
        default:
            return 4;
        }
    }
    static std::string Inner(const Node& n, bool bracket) {
        return bracket ? "(" + n.Text() + ")" : n.Text();
    }

public:
    Op op = Number;
    std::int64_t value = 0;
    std::unique_ptr<Node> left, right;
    bool extraParentheses = false;
    std::string blank;
    bool upperCase = false;
};

} // namespace random_expression
