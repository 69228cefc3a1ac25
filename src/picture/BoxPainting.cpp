// SPDX-License-Identifier: GPL-3.0-or-later
#include "BoxPainting.h"

#include "Canvas.h"

#include <algorithm>
#include <array>

namespace zindel {

namespace {

// Paints register boxes, their matches and the pointer's figures, each through a short-lived
// canvas on the picture. A box is built once and then changed in place. Painting a match and
// painting it out share one routine, so both cover the same pixels and differ only in colour.
void PaintMatchIn(Picture& box, const MatchGeometry& m, std::int32_t k, Colour stick, Colour head) {
    // Widened before multiplying: k = 2147483647 at pitch 20 gives about 43 billion, too much for
    // 32 bits.
    const std::int64_t offset = (std::int64_t{k} - 1) * m.pitch;
    // A match that misses the picture changes nothing; skipping it keeps far-off offsets
    // from leaving 32 bits.
    const std::int64_t left = offset + std::min(m.stick[0][0], m.head[0][0]);
    const std::int64_t right = offset + std::max(m.stick[2][0], m.head[1][0]);
    if (right < 0 || left >= box.Width())
        return;
    const int o = static_cast<int>(offset);
    std::array<Point, 4> points;
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = Point{m.stick[i][0] + o, m.stick[i][1]};
    Canvas canvas(box);
    // A new canvas has a black pen, which would leave a black outline around the match, even a
    // painted-out one.
    canvas.SetPen(stick);
    canvas.SetBrush(stick);
    canvas.Polygon(points);
    // The head comes second because it overlaps the stick: at box height 100 the stick starts at
    // row 20 and the head reaches row 23.
    canvas.SetPen(head);
    canvas.SetBrush(head);
    canvas.Ellipse(m.head[0][0] + o, m.head[0][1], m.head[1][0] + o, m.head[1][1]);
}

} // namespace

Picture NewBoxPicture(int width, int height, Colour face) {
    Picture box(width, height, colour::kWhite);
    Canvas canvas(box);
    // The pen stays black and draws the square frame.
    canvas.SetBrush(face);
    canvas.Rectangle(0, 0, width, height);
    PaintEmptyBox(box);
    return box;
}

void PaintEmptyBox(Picture& box) {
    Canvas canvas(box);
    canvas.SetBrush(colour::kBlue);
    canvas.SetPen(colour::kBlack);
    // Height 100 gives 50, which RoundRect halves to a corner radius of 25.
    const int c = box.Height() / 2;
    canvas.RoundRect(0, 0, box.Width(), box.Height(), c, c);
}

void PaintMatch(Picture& box, const MatchGeometry& geometry, std::int32_t k) {
    PaintMatchIn(box, geometry, k, colour::kYellow, colour::kRed);
}

void PaintOutMatch(Picture& box, const MatchGeometry& geometry, std::int32_t k) {
    // Blue is the fill of the empty box, so the match blends into it.
    PaintMatchIn(box, geometry, k, colour::kBlue, colour::kBlue);
}

Picture FigurePicture(int width, int height, Figure figure, Colour brush) {
    Picture picture(width, height, colour::kTransparent);
    Canvas canvas(picture);
    canvas.SetBrush(brush);
    if (figure == Figure::Ellipse)
        canvas.Ellipse(0, 0, width, height);
    else
        canvas.Rectangle(0, 0, width, height);
    return picture;
}

} // namespace zindel
