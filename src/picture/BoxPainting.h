// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Layout.h"
#include "Picture.h"

#include <cstdint>

namespace zindel {

// The pictures of a register box and of the pointer's figures.
//
// A new box: the face colour inside a black square frame, the blue rounded rectangle on it.
Picture NewBoxPicture(int width, int height, Colour face);
// The blue rounded rectangle with its black outline, over whatever the box showed.
void PaintEmptyBox(Picture& box);
// Match k, one pitch to the right of match k - 1: a yellow stick with a red head. Painting it
// out paints its shapes blue.
void PaintMatch(Picture& box, const MatchGeometry& geometry, std::int32_t k);
void PaintOutMatch(Picture& box, const MatchGeometry& geometry, std::int32_t k);

// A figure of the pointer filling its box, with a black outline, on a transparent ground.
enum class Figure { Ellipse, Rectangle };
Picture FigurePicture(int width, int height, Figure figure, Colour brush);

} // namespace zindel
