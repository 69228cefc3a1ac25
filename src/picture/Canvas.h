// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Picture.h"

#include <span>

namespace zindel {

struct Point {
    int x, y;
};

// Drawing on a picture with a pen for outlines and a brush for insides, covering exactly the
// pixels that the classic canvas covers: a one-pixel outline, no antialiasing, everything
// outside the picture clipped away. The classic pen widths 0 and 1 draw alike, so the canvas
// keeps no width.
class Canvas {
public:
    explicit Canvas(Picture& picture) : picture_(picture) {}

    // A new canvas has a black pen and a white brush.
    void SetPen(Colour colour) { pen_ = colour; }
    void SetBrush(Colour colour) { brush_ = colour; }

    // Columns x1 to x2 - 1, rows y1 to y2 - 1.
    void Rectangle(int x1, int y1, int x2, int y2);
    // The same area with each corner cut along a quarter ellipse cw wide and ch high; the
    // pixels outside the corners keep what they held.
    void RoundRect(int x1, int y1, int x2, int y2, int cw, int ch);
    // The ellipse inscribed in columns x1 to x2 - 1 and rows y1 to y2 - 1.
    void Ellipse(int x1, int y1, int x2, int y2);
    // The closed figure through the points; its outline passes through every point.
    void Polygon(std::span<const Point> points);

private:
    // Paints the pixels of [x1, x2) x [y1, y2) for which inside() holds: brush where all four
    // neighbours are inside too, pen on the edge. The pixels inside() takes in each row must
    // be one run, as they are in a rectangle, a rounded rectangle and an ellipse.
    template <class Inside> void FillFigure(int x1, int y1, int x2, int y2, Inside inside);
    void Line(Point from, Point to, Colour colour);
    void Plot(int x, int y, Colour colour);

    Picture& picture_;
    Colour pen_ = colour::kBlack;
    Colour brush_ = colour::kWhite;
};

} // namespace zindel
