// SPDX-License-Identifier: GPL-3.0-or-later
// The real main window on screens where the window or the grid just begins or ends to need a
// scroll bar; run once for each screen that --screen names.
#include "WindowFixture.h"

#include <QScreen>
#include <QScrollBar>

using namespace zindel;

TEST_F(WindowTest, TheWindowAndTheGridShowScrollBarsOnlyWhereTheyNeedThem) {
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const struct {
        QSize screen;
        int panelTop, panelHeight;
        bool windowScrolls, gridScrolls;
    } cases[] = {
        // The panels' top follows the width alone: they run below the screen.
        {{2560, 1080}, 256, 864, true, false},
        // The grid's 744 pixels fit into P1H - 4 from a screen height of 935 on.
        {{1024, 935}, 102, 748, false, false},
        {{1024, 934}, 102, 747, false, true},
    };
    int checked = 0;
    for (const auto& c : cases) {
        if (c.screen != screen)
            continue;
        ++checked;
        EXPECT_EQ(F().frameGeometry(), QRect(QPoint(0, 0), screen));
        EXPECT_EQ(BoxPanel()->y(), c.panelTop);
        EXPECT_EQ(BoxPanel()->height(), c.panelHeight);
        EXPECT_EQ(F().verticalScrollBar()->isVisible(), c.windowScrolls);
        EXPECT_FALSE(F().horizontalScrollBar()->isVisible());
        EXPECT_EQ(Grid()->viewport()->height(), c.panelHeight - 4);
        EXPECT_EQ(Grid()->verticalScrollBar()->isVisible(), c.gridScrolls);
        EXPECT_FALSE(Grid()->horizontalScrollBar()->isVisible());
    }
    EXPECT_EQ(checked, 1) << "no expectations for a screen of " << screen.width() << " x "
                          << screen.height();
}
