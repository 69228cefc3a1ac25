// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of the register boxes and the pointer's figures, pixel for pixel as the window
// has always drawn them: data/pictures holds them as the window's own canvas painted them,
// each box's states stacked one under the other.
#include "BoxPainting.h"
#include "Layout.h"

#include <QImage>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

using namespace zindel;

namespace {

QImage Recorded(const std::string& name) {
    const QImage image(QString::fromStdString(std::string(ZINDEL_DATA) + "/pictures/" + name));
    EXPECT_FALSE(image.isNull()) << name;
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The first pixel where a picture differs from a part of a recorded image, or "".
std::string Difference(const Picture& picture, const QImage& recorded, int top) {
    if (recorded.width() != picture.Width() || recorded.height() < top + picture.Height())
        return "the recorded image has another size";
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            if (picture.Pixel(x, y) != recorded.pixel(x, top + y))
                return "pixel " + std::to_string(x) + ", " + std::to_string(y) + " is " +
                       std::to_string(picture.Pixel(x, y)) + ", recorded " +
                       std::to_string(recorded.pixel(x, top + y));
    return "";
}

} // namespace

// A new box, 30 matches, ten of them painted out, a reset, matches below zero and far off,
// and a reset again: at four screen sizes.
TEST(Picture, BoxesAreThePicturesTheWindowAlwaysShowed) {
    const Colour face = 0xFFEFEFEF;
    for (const auto& [w, h] : {std::pair{1024, 768}, {800, 600}, {640, 480}, {1280, 1024}}) {
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        SCOPED_TRACE(size);
        const QImage recorded = Recorded("box-" + size + ".png");
        const Layout layout = ComputeLayout(w, h);
        const MatchGeometry m = ComputeMatchGeometry(layout.rowHeight);

        Picture box = NewBoxPicture(layout.boxWidth, layout.rowHeight, face);
        int state = 0;
        const auto expectRecorded = [&](const std::string& what) {
            EXPECT_EQ(Difference(box, recorded, state++ * layout.rowHeight), "") << what;
        };
        expectRecorded("new");
        for (int k = 1; k <= 30; ++k) {
            PaintMatch(box, m, k);
            expectRecorded("match " + std::to_string(k));
        }
        for (int k = 30; k >= 20; --k) {
            PaintOutMatch(box, m, k);
            expectRecorded("match " + std::to_string(k) + " painted out");
        }
        PaintEmptyBox(box);
        expectRecorded("reset");
        for (int k : {0, -1, -2}) {
            PaintOutMatch(box, m, k);
            expectRecorded("match " + std::to_string(k) + " painted out");
        }
        for (int k : {-2, -1, 0, 1}) {
            PaintMatch(box, m, k);
            expectRecorded("match " + std::to_string(k));
        }
        for (int k : {INT_MIN, INT_MAX, 1000000, -1000000}) {
            PaintMatch(box, m, k);
            expectRecorded("match " + std::to_string(k));
        }
        PaintEmptyBox(box);
        expectRecorded("reset again");
        EXPECT_EQ(state * layout.rowHeight, recorded.height());
    }
}

TEST(Picture, PointerFiguresAreThePicturesTheWindowAlwaysShowed) {
    const struct {
        const char* name;
        int width, height;
        Figure figure;
        Colour brush;
    } figures[] = {{"ellipse", 193, 17, Figure::Ellipse, colour::kLime},
                   {"post", 9, 17, Figure::Rectangle, colour::kWhite},
                   {"bar", 57, 9, Figure::Rectangle, colour::kWhite},
                   {"square", 9, 9, Figure::Rectangle, colour::kWhite}};
    for (const auto& f : figures) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(Difference(FigurePicture(f.width, f.height, f.figure, f.brush),
                             Recorded(std::string("shape-") + f.name + ".png"), 0),
                  "");
    }
}

// Matches that miss the picture change nothing, wherever they are.
TEST(Picture, FarOffMatchesChangeNothing) {
    const Layout layout = ComputeLayout(1024, 768);
    const MatchGeometry m = ComputeMatchGeometry(layout.rowHeight);
    const Picture before = NewBoxPicture(layout.boxWidth, layout.rowHeight, colour::kWhite);
    for (std::int32_t k : {-1, -2, -1000, 24, 1000, INT_MAX, INT_MAX - 1, INT_MIN, INT_MIN + 1}) {
        SCOPED_TRACE(k);
        Picture box = before;
        PaintMatch(box, m, k);
        PaintOutMatch(box, m, k);
        EXPECT_EQ(std::vector<Colour>(box.Pixels(), box.Pixels() + 277 * 68),
                  std::vector<Colour>(before.Pixels(), before.Pixels() + 277 * 68));
    }
}

// A copy shares its pixels until it is painted on, and then paints only on its own.
TEST(Picture, APaintedCopyLeavesTheOriginalAsItWas) {
    const MatchGeometry m = ComputeMatchGeometry(68);
    const Picture first = NewBoxPicture(277, 68, colour::kWhite);
    Picture second = first;
    EXPECT_EQ(second.Pixels(), first.Pixels());
    PaintMatch(second, m, 1);
    EXPECT_NE(second.Pixels(), first.Pixels());
    EXPECT_EQ(second.Pixel(8, 30), colour::kYellow);
    EXPECT_EQ(first.Pixel(8, 30), colour::kBlue);
}
