// SPDX-License-Identifier: GPL-3.0-or-later
// The real main window on a 640 x 480 screen, where the machine area overlaps the commands.
#include "WindowFixture.h"

#include <QScrollBar>
#include <QTest>

using namespace zindel;

TEST_F(WindowTest, SmallScreenOverlapsAndScrollsTheWindow) {
    EXPECT_EQ(F().frameGeometry(), QRect(0, 0, 640, 480));
    EXPECT_EQ(BoxPanel()->geometry().topLeft(), QPoint(376, 64));
    EXPECT_EQ(NumberPanel()->x(), 351);
    EXPECT_EQ(Grid()->geometry().left(), 21);
    EXPECT_EQ(Grid()->geometry().right() + 1, 354);
    // The scroll bar lies above the box panel, as its design order says.
    EXPECT_TRUE(SpeedBar()->geometry().intersects(BoxPanel()->geometry()));
    // The commands need 675 pixels of width: the window scrolls its contents.
    EXPECT_TRUE(F().horizontalScrollBar()->isVisible());
    EXPECT_GE(F().horizontalScrollBar()->maximum(), 675 - 640);
}

TEST_F(WindowTest, KeysThatNoControlUsesDoNotScrollTheWindow) {
    F().resize(500, 300); // made smaller by the user: both bars show
    QApplication::processEvents();
    ASSERT_TRUE(F().verticalScrollBar()->isVisible());
    Button("StepButton")->setFocus();
    for (const Qt::Key key : {Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_End}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        QTest::keyClick(F().windowHandle(), key);
        EXPECT_TRUE(Button("StepButton")->hasFocus());
        EXPECT_EQ(F().verticalScrollBar()->value(), 0);
        EXPECT_EQ(F().horizontalScrollBar()->value(), 0);
    }
}
