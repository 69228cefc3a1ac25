// SPDX-License-Identifier: GPL-3.0-or-later
#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace zindel {

namespace {

// Whether the centre of pixel (x, y) lies in the ellipse of half axes rx, ry around (cx, cy).
bool InEllipse(int x, int y, double cx, double cy, double rx, double ry) {
    if (rx <= 0 || ry <= 0)
        return false;
    const double dx = (x + 0.5 - cx) / rx;
    const double dy = (y + 0.5 - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

} // namespace

void Canvas::Plot(int x, int y, Colour colour) {
    if (x >= 0 && y >= 0 && x < picture_.Width() && y < picture_.Height())
        picture_.Row(y)[x] = colour;
}

template <class Inside> void Canvas::FillFigure(int x1, int y1, int x2, int y2, Inside inside) {
    const int left = std::max(x1, 0);
    const int top = std::max(y1, 0);
    const int right = std::min(x2, picture_.Width());
    const int bottom = std::min(y2, picture_.Height());
    if (left >= right || top >= bottom)
        return;
    // A row of a figure is one run of pixels, so it is known by the run's ends within the
    // columns the outline looks at: the picture's and one either side. Asking inside() only
    // near the ends keeps the start-up's eight boxes from costing millions of calls.
    struct Run {
        int from, to; // [from, to); empty as right + 1, right + 1
    };
    const auto run = [&](int y) {
        Run r{left - 1, right + 1};
        while (r.from < r.to && !inside(r.from, y))
            ++r.from;
        while (r.to > r.from && !inside(r.to - 1, y))
            --r.to;
        return r;
    };
    const Colour pen = pen_;
    const Colour brush = brush_;
    Run above = run(top - 1);
    Run here = run(top);
    for (int y = top; y < bottom; ++y) {
        const Run below = run(y + 1);
        Colour* line = picture_.Row(y);
        const auto paint = [&](int from, int to, Colour colour) {
            from = std::max(from, left);
            to = std::min(to, right);
            if (from < to)
                std::fill(line + from, line + to, colour);
        };
        // The outline: the run's ends and wherever the row above or below has no pixel.
        const int inFrom = std::max({here.from + 1, above.from, below.from});
        const int inTo = std::min({here.to - 1, above.to, below.to});
        if (inFrom < inTo) {
            paint(here.from, inFrom, pen);
            paint(inFrom, inTo, brush);
            paint(inTo, here.to, pen);
        } else {
            paint(here.from, here.to, pen);
        }
        above = here;
        here = below;
    }
}

void Canvas::Rectangle(int x1, int y1, int x2, int y2) {
    FillFigure(x1, y1, x2, y2,
               [=](int x, int y) { return x >= x1 && x < x2 && y >= y1 && y < y2; });
}

void Canvas::RoundRect(int x1, int y1, int x2, int y2, int cw, int ch) {
    const double rx = std::min(cw, x2 - x1) / 2.0;
    const double ry = std::min(ch, y2 - y1) / 2.0;
    const double left = x1 + rx, right = x2 - rx, top = y1 + ry, bottom = y2 - ry;
    FillFigure(x1, y1, x2, y2, [=](int x, int y) {
        if (x < x1 || x >= x2 || y < y1 || y >= y2)
            return false;
        const double px = x + 0.5, py = y + 0.5;
        const double cx = px < left ? left : px > right ? right : px;
        const double cy = py < top ? top : py > bottom ? bottom : py;
        if (cx == px || cy == py)
            return true; // between the corners
        return InEllipse(x, y, cx, cy, rx, ry);
    });
}

void Canvas::Ellipse(int x1, int y1, int x2, int y2) {
    const double cx = (double(x1) + x2) / 2, cy = (double(y1) + y2) / 2;
    const double rx = (double(x2) - x1) / 2, ry = (double(y2) - y1) / 2;
    FillFigure(x1, y1, x2, y2, [=](int x, int y) { return InEllipse(x, y, cx, cy, rx, ry); });
}

void Canvas::Polygon(std::span<const Point> points) {
    if (points.empty())
        return;
    // Inside: pixel centres by the even-odd rule, on the rows of the picture only.
    const auto [minY, maxY] = std::minmax_element(points.begin(), points.end(),
                                                  [](Point a, Point b) { return a.y < b.y; });
    const int top = std::max(minY->y, 0);
    const int bottom = std::min(maxY->y, picture_.Height() - 1);
    const Colour brush = brush_;
    std::vector<double> crossings;
    for (int y = top; y <= bottom; ++y) {
        const double py = y + 0.5;
        crossings.clear();
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Point a = points[i];
            const Point b = points[(i + 1) % points.size()];
            if ((a.y <= py) != (b.y <= py))
                crossings.push_back(a.x + (py - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y));
        }
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            const double from = std::max(std::ceil(crossings[i] - 0.5), 0.0);
            const double to = std::min(std::ceil(crossings[i + 1] - 0.5), double(picture_.Width()));
            for (int x = int(from); x < int(to); ++x)
                Plot(x, y, brush);
        }
    }
    const Colour pen = pen_;
    for (std::size_t i = 0; i < points.size(); ++i)
        Line(points[i], points[(i + 1) % points.size()], pen);
}

void Canvas::Line(Point from, Point to, Colour colour) {
    // Walk the longer axis, but only across the picture, so far-off lines cost nothing.
    const std::int64_t dx = std::int64_t(to.x) - from.x;
    const std::int64_t dy = std::int64_t(to.y) - from.y;
    const bool steep = std::llabs(dy) > std::llabs(dx);
    const std::int64_t steps = std::max(std::llabs(dx), std::llabs(dy));
    if (steps == 0) {
        Plot(from.x, from.y, colour);
        return;
    }
    const std::int64_t start = steep ? from.y : from.x;
    const std::int64_t dir = (steep ? dy : dx) > 0 ? 1 : -1;
    const std::int64_t limit = steep ? picture_.Height() : picture_.Width();
    // t runs over 0..steps; the major coordinate is start + dir * t.
    std::int64_t tFirst = dir > 0 ? -start : start - (limit - 1);
    std::int64_t tLast = dir > 0 ? limit - 1 - start : start;
    tFirst = std::max<std::int64_t>(tFirst, 0);
    tLast = std::min(tLast, steps);
    for (std::int64_t t = tFirst; t <= tLast; ++t) {
        const std::int64_t major = start + dir * t;
        const double minor =
            (steep ? from.x + double(dx) * t / steps : from.y + double(dy) * t / steps);
        const std::int64_t m = std::llround(minor);
        const std::int64_t x = steep ? m : major;
        const std::int64_t y = steep ? major : m;
        if (x >= 0 && y >= 0 && x < picture_.Width() && y < picture_.Height())
            Plot(int(x), int(y), colour);
    }
}

} // namespace zindel
