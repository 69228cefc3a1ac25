// SPDX-License-Identifier: GPL-3.0-or-later
// The real main window on an 800 x 600 screen.
#include "WindowFixture.h"

using namespace zindel;

// BoxPanel spans x 470 to 709, so CountPanel at 712 starts just to its right, without overlap.
TEST_F(WindowTest, LayoutAndMatchesAt800x600) {
    EXPECT_EQ(F().frameGeometry(), QRect(0, 0, 800, 600));
    EXPECT_EQ(BoxPanel()->geometry(), QRect(470, 80, 240, 480));
    EXPECT_EQ(NumberPanel()->x(), 445);
    EXPECT_EQ(CountPanel()->x(), 712);
    EXPECT_EQ(Grid()->geometry(), QRect(26, 80, 360, 480));
    // The boxes are 59 pixels apart except the fourth and fifth, which are 60 apart (183 to 243).
    const int tops[] = {6, 65, 124, 183, 243, 302, 361, 420};
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(Box(i)->geometry(), QRect(12, tops[i - 1], 216, 53));
    EXPECT_EQ(Cell(OperandCell(2))->geometry(), QRect(40, 24, 53, 24));
    EXPECT_EQ(PointerEllipse()->pos(), QPoint(133, 5));
    EXPECT_EQ(PointerSquare()->pos(), QPoint(133 + 184, 8));

    EXPECT_EQ(F().MatchShape().pitch, 10);
    Count(1)->click();
    const QImage& p = Box(1)->Image();
    // The mask drops the alpha byte. Columns 4 and 11 adjoin the stick, so one drawn wider fails.
    EXPECT_EQ(p.pixel(7, 30) & 0xFFFFFF, 0xFFFF00u); // stick over columns 5 to 10
    EXPECT_EQ(p.pixel(4, 30) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(p.pixel(11, 30) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(p.pixel(7, 7) & 0xFFFFFF, 0xFF0000u);
}
