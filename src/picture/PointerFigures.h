// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BoxPainting.h"
#include "Picture.h"

#include <array>
#include <string_view>

namespace zindel {

// The pointer's four figures as the design places them beside a row of the grid: the left
// before the pointer is shifted right of the grid, how far below the row's top, the size, the
// shape and the brush. The ellipse comes first; the shift is taken from its left.
struct PointerFigure {
    std::string_view name;
    int left, down, width, height;
    Figure figure;
    Colour brush;
};

inline constexpr std::array<PointerFigure, 4> kPointerFigures{{
    {"PointerEllipse", 12, 5, 193, 17, Figure::Ellipse, colour::kLime},
    {"PointerPost", 76, 5, 9, 17, Figure::Rectangle, colour::kWhite},
    {"PointerBar", 140, 5, 57, 9, Figure::Rectangle, colour::kWhite},
    {"PointerSquare", 196, 8, 9, 9, Figure::Rectangle, colour::kWhite},
}};

} // namespace zindel
