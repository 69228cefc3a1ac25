// SPDX-License-Identifier: GPL-3.0-or-later
#include "Layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using zindel::ComputeLayout;
using zindel::ComputeMatchGeometry;
using zindel::Layout;
using zindel::MatchGeometry;

TEST(Layout, WorkedTableAt1024x768) {
    const Layout l = ComputeLayout(1024, 768);
    EXPECT_EQ(l.boxPanel, (Layout::Rect{602, 102, 307, 614}));
    EXPECT_EQ(l.numberPanel, (Layout::Rect{577, 102, 23, 614}));
    EXPECT_EQ(l.countPanel, (Layout::Rect{911, 102, 30, 614}));
    EXPECT_EQ(l.rowMargin, 7);
    EXPECT_EQ(l.boxLeft, 15);
    EXPECT_EQ(l.boxWidth, 277);
    EXPECT_EQ(l.rowHeight, 68);
    EXPECT_EQ(l.rowTops, (std::array<int, 8>{7, 82, 158, 234, 310, 386, 462, 538}));
    EXPECT_EQ(l.numberLeft, 1);
    EXPECT_EQ(l.numberWidth, 21);
    EXPECT_EQ(l.countLeft, 1);
    EXPECT_EQ(l.countWidth, 28);
    EXPECT_EQ(l.gridLeft, 34);
    EXPECT_EQ(l.gridTop, 102);
    EXPECT_EQ(l.instructionWidth, 51);
    EXPECT_EQ(l.operandWidth, 68);
    EXPECT_EQ(l.rowNumberWidth, 51);
    EXPECT_EQ(l.gridRight, 170);
}

TEST(Layout, WorkedTableAt800x600) {
    const Layout l = ComputeLayout(800, 600);
    EXPECT_EQ(l.boxPanel, (Layout::Rect{470, 80, 240, 480}));
    EXPECT_EQ(l.numberPanel.left, 445);
    EXPECT_EQ(l.countPanel.left, 712);
    EXPECT_EQ(l.rowMargin, 6);
    EXPECT_EQ(l.boxLeft, 12);
    EXPECT_EQ(l.boxWidth, 216);
    EXPECT_EQ(l.rowHeight, 53);
    EXPECT_EQ(l.rowTops, (std::array<int, 8>{6, 65, 124, 183, 243, 302, 361, 420}));
    EXPECT_EQ(l.gridLeft, 26);
    EXPECT_EQ(l.gridTop, 80);
    EXPECT_EQ(l.instructionWidth, 40);
    EXPECT_EQ(l.operandWidth, 53);
    EXPECT_EQ(l.rowNumberWidth, 40);
    EXPECT_EQ(l.gridRight, 133);
}

TEST(Layout, SpecialScreens) {
    // A width that is a multiple of 17 puts the box panel one pixel left of 10W/17.
    EXPECT_EQ(ComputeLayout(1360, 768).boxPanel.left, 799);
    EXPECT_EQ(ComputeLayout(17, 100).boxPanel.left, 9);
    EXPECT_EQ(ComputeLayout(1361, 768).boxPanel.left, 800);
    EXPECT_EQ(ComputeLayout(0, 0).boxPanel.left, 0);

    // The panels' top comes from the width: on a wide, low screen they end below it.
    const Layout wide = ComputeLayout(2560, 1080);
    EXPECT_EQ(wide.boxPanel.top, 256);
    EXPECT_EQ(wide.boxPanel.top + wide.boxPanel.height, 1120);

    // At 640 x 480 the grid area reaches 3 pixels into the number panel.
    const Layout small = ComputeLayout(640, 480);
    EXPECT_EQ(small.boxPanel.left, 376);
    EXPECT_EQ(small.boxPanel.top, 64);
    EXPECT_EQ(small.numberPanel.left, 351);
    EXPECT_EQ(small.gridLeft, 21);
    EXPECT_EQ(small.gridLeft + small.gridRight + 227, 354);

    // Below 80 pixels the grid ends left of the pointer's design place.
    EXPECT_LE(ComputeLayout(79, 60).gridRight, 12);
    EXPECT_GT(ComputeLayout(80, 60).gridRight, 12);

    // A very wide screen keeps every value in range.
    const Layout huge = ComputeLayout(1000000, 1000000);
    EXPECT_EQ(huge.boxPanel.left, 588235);
    EXPECT_EQ(huge.rowTops[7], 701250);
}

namespace {

// The proportions as the window's design computes them: an integer times a factor held in
// 80-bit extended precision, rounded to nearest there, truncated toward zero.
using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64, "80-bit extended precision");
__extension__ using Wide = unsigned __int128; // holds a significand times a small integer

// The extended value nearest to p/q, moved by one unit where it lies on the wrong side: above
// p/q for the factors held slightly above their values, below for 10/17, whose expansion is
// cut after 64 digits.
Extended Factor(int p, int q, bool above) {
    Extended x = Extended(p) / Extended(q);
    int exponent = 0;
    const Extended fraction = std::frexp(x, &exponent); // x = fraction * 2^exponent
    const auto significand = static_cast<Wide>(std::ldexp(fraction, 64));
    // x < p/q exactly when significand * q < p * 2^(64 - exponent).
    const bool below = significand * unsigned(q) < Wide(p) << (64 - exponent);
    if (above && below)
        x = std::nextafter(x, Extended(2));
    if (!above && !below)
        x = std::nextafter(x, Extended(0));
    return x;
}

long long Trunc(Extended x) {
    return static_cast<long long>(std::trunc(x));
}

} // namespace

TEST(Layout, IntegerFormsEqualTheProportionsInExtendedPrecision) {
    const Extended f1017 = Factor(10, 17, false), f04 = Factor(2, 5, true),
                   f01 = Factor(1, 10, true), f00125 = Factor(1, 80, true),
                   f005 = Factor(1, 20, true), f130 = Factor(1, 30, true),
                   f115 = Factor(1, 15, true), f0125 = 0.125L;
    const auto check = [&](long long W, long long H) {
        const Layout l = ComputeLayout(W, H);
        const long long p1w = Trunc(W * f04 - W * f01);
        const long long p1h = Trunc((8 * H) * f01);
        const long long margin = Trunc(p1h * f00125);
        ASSERT_EQ(l.boxPanel,
                  (Layout::Rect{int(Trunc(W * f1017)), int(Trunc(W * f01)), int(p1w), int(p1h)}))
            << W << " x " << H;
        ASSERT_EQ(l.rowMargin, margin);
        ASSERT_EQ(l.boxLeft, Trunc(p1w * f005));
        ASSERT_EQ(l.rowHeight, Trunc((p1h - margin) * f0125 - margin));
        for (int i = 1; i <= 8; ++i)
            ASSERT_EQ(l.rowTops[i - 1], Trunc((i - 1) * (p1h - margin) * f0125) + margin);
        ASSERT_EQ(l.numberLeft, Trunc(23 * f005));
        ASSERT_EQ(l.countLeft, Trunc(30 * f005));
        ASSERT_EQ(l.gridLeft, Trunc(W * f130));
        ASSERT_EQ(l.instructionWidth, Trunc(W * f005));
        ASSERT_EQ(l.operandWidth, Trunc(W * f115));
    };
    for (long long W = 0; W <= 40000; ++W)
        check(W, 768);
    for (long long H = 0; H <= 40000; ++H)
        check(1024, H);
    check(1000000, 1000000);
}

TEST(MatchGeometry, IntegerFormsEqualTheProportionsInExtendedPrecision) {
    const Extended f01 = Factor(1, 10, true), f015 = Factor(3, 20, true), f04 = Factor(2, 5, true);
    for (int H = 1; H <= 5000; ++H) {
        const long long a = Trunc(H * f01);
        const long long b = Trunc(a - (3 * a - H) * f015);
        const long long d = Trunc(a * 0.25L);
        const long long e = Trunc(a * f04);
        const MatchGeometry m = ComputeMatchGeometry(H);
        ASSERT_EQ(m.stick[1][0], a) << H;
        ASSERT_EQ(m.stick[2][0], b) << H;
        ASSERT_EQ(m.head[0][0], a - d) << H;
        ASSERT_EQ(m.head[1][1], 2 * a + e) << H;
    }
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
