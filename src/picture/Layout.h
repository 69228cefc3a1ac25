// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

namespace zindel {

// The machine area in proportion to the screen, as exact integers. Every proportion is
// truncated toward zero; all results are non-negative for non-negative screen sizes.
struct Layout {
    struct Rect {
        int left, top, width, height;
        bool operator==(const Rect&) const = default;
    };

    Rect boxPanel, numberPanel, countPanel;
    int rowMargin;               // l
    int boxLeft, boxWidth;       // register boxes in the box panel
    int rowHeight;               // boxes and register buttons
    std::array<int, 8> rowTops;  // boxes and register buttons, 1 to 8
    int numberLeft, numberWidth; // number buttons in their panel
    int countLeft, countWidth;   // count buttons in their panel
    int gridLeft, gridTop;       // the scrolling program area
    int instructionWidth, operandWidth, rowNumberWidth;
    int gridRight; // x: right edge of the row-number column

    bool operator==(const Layout&) const = default;
};

constexpr Layout ComputeLayout(std::int64_t W, std::int64_t H) {
    Layout l{};
    // 10/17 is held a hair below its value, so an exact 10W/17 comes out one smaller.
    const std::int64_t p1Left = (W > 0 && W % 17 == 0) ? 10 * W / 17 - 1 : 10 * W / 17;
    const std::int64_t p1Width = 3 * W / 10;
    const std::int64_t p1Top = W / 10;
    const std::int64_t p1Height = 4 * H / 5;
    l.boxPanel = {int(p1Left), int(p1Top), int(p1Width), int(p1Height)};
    l.numberPanel = {int(p1Left - 25), int(p1Top), 23, int(p1Height)};
    l.countPanel = {int(p1Left + p1Width + 2), int(p1Top), 30, int(p1Height)};

    const std::int64_t margin = p1Height / 80;
    l.rowMargin = int(margin);
    l.boxLeft = int(p1Width / 20);
    l.boxWidth = int(p1Width - 2 * (p1Width / 20));
    l.rowHeight = int((p1Height - margin) / 8 - margin);
    for (std::int64_t i = 0; i < 8; ++i)
        l.rowTops[std::size_t(i)] = int(i * (p1Height - margin) / 8 + margin);
    l.numberLeft = 23 / 20;
    l.numberWidth = 23 - 2 * l.numberLeft;
    l.countLeft = 30 / 20;
    l.countWidth = 30 - 2 * l.countLeft;

    l.gridLeft = int(W / 30);
    l.gridTop = int(p1Top);
    l.instructionWidth = int(W / 20);
    l.operandWidth = int(W / 15);
    l.rowNumberWidth = int(W / 20);
    l.gridRight = l.instructionWidth + l.operandWidth + l.rowNumberWidth;
    return l;
}

// The shape of one match, taken from the height of a register box.
struct MatchGeometry {
    std::array<std::array<int, 2>, 4> stick; // bottom-left, top-left, top-right, bottom-right
    std::array<std::array<int, 2>, 2> head;  // bounding rectangle, top-left and bottom-right
    int pitch;
    bool operator==(const MatchGeometry&) const = default;
};

constexpr MatchGeometry ComputeMatchGeometry(int H) {
    const int a = H / 10;
    const int b = (11 * a + 3 * H) / 20;
    const int d = a / 4;
    const int e = 2 * a / 5;
    return {{{{a, H - a}, {a, 2 * a}, {b, 2 * a}, {b, H - a}}},
            {{{a - d, a - d}, {b + d, 2 * a + e}}},
            2 * a};
}

} // namespace zindel
