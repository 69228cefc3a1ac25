#include "Layout.h"

#include <gtest/gtest.h>

using zindel::ComputeLayout;
using zindel::ComputeMatchGeometry;
using zindel::Layout;
using zindel::MatchGeometry;

TEST(Layout, WorkedTableAt1024x768) {
    const Layout l = ComputeLayout(1024, 768);
    EXPECT_EQ(l.panel1, (Layout::Rect{602, 102, 307, 614}));
    EXPECT_EQ(l.panel5, (Layout::Rect{577, 102, 23, 614}));
    EXPECT_EQ(l.panel6, (Layout::Rect{911, 102, 30, 614}));
    EXPECT_EQ(l.rowMargin, 7);
    EXPECT_EQ(l.boxLeft, 15);
    EXPECT_EQ(l.boxWidth, 277);
    EXPECT_EQ(l.rowHeight, 68);
    EXPECT_EQ(l.rowTops, (std::array<int, 8>{7, 82, 158, 234, 310, 386, 462, 538}));
    EXPECT_EQ(l.numberLeft, 1);
    EXPECT_EQ(l.numberWidth, 21);
    EXPECT_EQ(l.countLeft, 1);
    EXPECT_EQ(l.countWidth, 28);
    EXPECT_EQ(l.scrollLeft, 34);
    EXPECT_EQ(l.scrollTop, 102);
    EXPECT_EQ(l.instructionWidth, 51);
    EXPECT_EQ(l.operandWidth, 68);
    EXPECT_EQ(l.rowNumberWidth, 51);
    EXPECT_EQ(l.gridRight, 170);
}

TEST(Layout, WorkedTableAt800x600) {
    const Layout l = ComputeLayout(800, 600);
    EXPECT_EQ(l.panel1, (Layout::Rect{470, 80, 240, 480}));
    EXPECT_EQ(l.panel5.left, 445);
    EXPECT_EQ(l.panel6.left, 712);
    EXPECT_EQ(l.rowMargin, 6);
    EXPECT_EQ(l.boxLeft, 12);
    EXPECT_EQ(l.boxWidth, 216);
    EXPECT_EQ(l.rowHeight, 53);
    EXPECT_EQ(l.rowTops, (std::array<int, 8>{6, 65, 124, 183, 243, 302, 361, 420}));
    EXPECT_EQ(l.scrollLeft, 26);
    EXPECT_EQ(l.scrollTop, 80);
    EXPECT_EQ(l.instructionWidth, 40);
    EXPECT_EQ(l.operandWidth, 53);
    EXPECT_EQ(l.rowNumberWidth, 40);
    EXPECT_EQ(l.gridRight, 133);
}

TEST(Layout, SpecialScreens) {
    // A width that is a multiple of 17 puts Panel1 one pixel left of 10W/17.
    EXPECT_EQ(ComputeLayout(1360, 768).panel1.left, 799);
    EXPECT_EQ(ComputeLayout(17, 100).panel1.left, 9);
    EXPECT_EQ(ComputeLayout(1361, 768).panel1.left, 800);
    EXPECT_EQ(ComputeLayout(0, 0).panel1.left, 0);

    // The panels' top comes from the width: on a wide, low screen they end below it.
    const Layout wide = ComputeLayout(2560, 1080);
    EXPECT_EQ(wide.panel1.top, 256);
    EXPECT_EQ(wide.panel1.top + wide.panel1.height, 1120);

    // At 640 x 480 the grid area reaches 3 pixels into Panel5.
    const Layout small = ComputeLayout(640, 480);
    EXPECT_EQ(small.panel1.left, 376);
    EXPECT_EQ(small.panel1.top, 64);
    EXPECT_EQ(small.panel5.left, 351);
    EXPECT_EQ(small.scrollLeft, 21);
    EXPECT_EQ(small.scrollLeft + small.gridRight + 227, 354);

    // Below 80 pixels the grid ends left of the pointer's design place.
    EXPECT_LE(ComputeLayout(79, 60).gridRight, 12);
    EXPECT_GT(ComputeLayout(80, 60).gridRight, 12);

    // A very wide screen keeps every value in range.
    const Layout huge = ComputeLayout(1000000, 1000000);
    EXPECT_EQ(huge.panel1.left, 588235);
    EXPECT_EQ(huge.rowTops[7], 7 * (800000 - 10000) / 8 + 10000);
}

TEST(MatchGeometry, WorkedValues) {
    const struct {
        int height;
        MatchGeometry expected;
    } cases[] = {
        {53, {{{{5, 48}, {5, 10}, {10, 10}, {10, 48}}}, {{{4, 4}, {11, 12}}}, 10}},
        {68, {{{{6, 62}, {6, 12}, {13, 12}, {13, 62}}}, {{{5, 5}, {14, 14}}}, 12}},
        {91, {{{{9, 82}, {9, 18}, {18, 18}, {18, 82}}}, {{{7, 7}, {20, 21}}}, 18}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        EXPECT_EQ(ComputeMatchGeometry(c.height), c.expected);
    }
}
