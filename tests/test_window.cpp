// SPDX-License-Identifier: GPL-3.0-or-later
// The real main window on the offscreen platform at 1024 x 768.
#include "WindowFixture.h"

#include "Convert.h"
#include "TempDir.h"

#include <QFontMetrics>
#include <QScrollBar>
#include <QTest>

#include <limits>

using namespace zindel;

namespace {

// Drives the main window through its own buttons, cells and scroll bar and holds geometry,
// captions, counter and painted pixels against worked numbers. A typical test writes program rows
// with SetRow, picks the row with GoTo, clicks the step button and then reads the counts, the
// pointer's place or the pixels of a box. Steps expected to fail run inside CatchBox, which hands
// back what the message box showed. Order matters where painting is checked: a look before
// processEvents tells an immediate repaint from one still queued. The colours carry no alpha, so a
// pixel read straight from a picture is masked to 24 bits before it is compared with them.
constexpr QRgb kBlue = 0x0000FF, kYellow = 0xFFFF00, kRed = 0xFF0000, kBlack = 0x000000;

// Counts the paint events a widget receives.
// Counts a widget's paint events, and what a caption read at each.
class PaintCounter : public QObject {
public:
    // Watches by an event filter, so the widget needs no subclass. Without a caption button only
    // the number of paints is kept and captions stays empty.
    explicit PaintCounter(QWidget* w, const QPushButton* caption = nullptr) : caption_(caption) {
        w->installEventFilter(this);
    }
    // Tests set this back to 0 after flushing queued repaints, so that only the paints of the next
    // action count.
    int count = 0;
    QStringList captions;

protected:
    // A filter runs before the widget handles the event, so the caption is read as it stands when
    // the painting starts. That is how a test learns whether the count changed before or after the
    // box was shown.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            ++count;
            if (caption_)
                captions << caption_->text();
        }
        // False passes the event on; true would swallow it and the watched widget would never
        // paint.
        return false;
    }

private:
    // Not owned, and null when no caption is to be recorded.
    const QPushButton* caption_;
};

// The smallest rectangle around the pixels of one colour.
QRect Extent(const QImage& picture, QRgb colour) {
    // Starts as a null rectangle, and uniting with a null rectangle gives the other one. The first
    // hit therefore sets the extent, and a colour that is absent leaves the result null.
    QRect r;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if ((picture.pixel(x, y) & 0xFFFFFF) == colour)
                r |= QRect(x, y, 1, 1);
    return r;
}

} // namespace

TEST_F(WindowTest, StaticControlsStandAsDesigned) {
    const struct {
        QWidget* control;
        QRect geometry;
        QString caption;
    } cases[] = {
        {Button("UnusedButton"), {64, 96, 89, 33}, "Button1"},
        {Button("SaveButton"), {40, 16, 89, 33}, "Speichern"},
        {Button("LoadButton"), {152, 16, 89, 33}, "Laden"},
        {Button("StepButton"), {264, 16, 89, 33}, "Einzelschritt"},
        {Button("StartStopButton"), {376, 16, 89, 33}, "Start"},
        {Button("ResetButton"), {488, 16, 89, 33}, "Rücksetzen"},
        {&F().HelpPanel(), {264, 96, 529, 289}, ""},
        {Button("HelpButton"), {600, 16, 75, 33}, "Hilfe!"},
        {SpeedBar(), {376, 56, 89, 13}, ""},
    };
    // The cast gives null for the help panel and the speed bar, so their empty captions are never
    // compared.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control->objectName().toStdString());
        EXPECT_EQ(c.control->geometry(), c.geometry);
        if (auto* button = qobject_cast<QPushButton*>(c.control)) {
            EXPECT_EQ(button->text(), c.caption);
        }
    }
    EXPECT_TRUE(Button("UnusedButton")->isHidden());
    // The first 20 characters include the space after "Computer"; the next check asks only that
    // something follows, not what.
    EXPECT_EQ(F().windowTitle().left(20), "Der Zindel-Computer ");
    EXPECT_GT(F().windowTitle().size(), 20);

    // Stacking follows the design order: a later control lies above an earlier one.
    QStringList stacking;
    // Qt keeps child widgets in their parent's list from the lowest to the highest, so the order
    // of this list is the stacking order.
    for (QObject* child : BoxPanel()->parentWidget()->children())
        if (child->isWidgetType())
            stacking << child->objectName();
    EXPECT_EQ(stacking,
              (QStringList{"BoxPanel", "NumberPanel", "CountPanel", "UnusedButton", "SaveButton",
                           "LoadButton", "StepButton", "StartStopButton", "ResetButton",
                           "HelpPanel", "HelpButton", "SpeedBar", "ProgramArea"}));
    // The help panel is not on the screen until "Hilfe!" is clicked: above the panels, its
    // place shows the window's face colour, then the panel's window colour.
    const auto helpPlace = [&] { return F().grab().toImage().pixel(500, 98) & 0xFFFFFF; };
    // The point 500, 98 lies within the help panel's rectangle (264 to 792 across, 96 to 384 down)
    // and between the grid, which ends at 430, and the number panel, which starts at 577. Only the
    // help panel can change its colour.
    EXPECT_EQ(helpPlace(), F().palette().color(QPalette::Button).rgb() & 0xFFFFFF);
    Button("HelpButton")->click();
    EXPECT_EQ(helpPlace(), F().palette().color(QPalette::Base).rgb() & 0xFFFFFF);
}

// The panels stand side by side with gaps of 2 pixels: the numbers end at 577 + 23 = 600 and the
// boxes start at 602, the boxes end at 602 + 307 = 909 and the counts start at 911. A change to
// one width shifts its neighbours' numbers too.
TEST_F(WindowTest, MachineAreaFollowsTheWorkedTable) {
    EXPECT_EQ(F().frameGeometry(), QRect(0, 0, 1024, 768));
    EXPECT_EQ(BoxPanel()->geometry(), QRect(602, 102, 307, 614));
    EXPECT_EQ(NumberPanel()->geometry(), QRect(577, 102, 23, 614));
    EXPECT_EQ(CountPanel()->geometry(), QRect(911, 102, 30, 614));
    EXPECT_EQ(Grid()->geometry(), QRect(34, 102, 397, 614));
    // The pitch is 76 pixels except between the first two, where it is 75, so the tops are listed
    // rather than computed. Number, box and count of one register share the same top.
    const int tops[] = {7, 82, 158, 234, 310, 386, 462, 538};
    for (int i = 1; i <= 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Box(i)->geometry(), QRect(15, tops[i - 1], 277, 68));
        EXPECT_EQ(Number(i)->geometry(), QRect(1, tops[i - 1], 21, 68));
        EXPECT_EQ(Number(i)->text(), QString::number(i));
        EXPECT_EQ(Count(i)->geometry(), QRect(1, tops[i - 1], 28, 68));
        EXPECT_EQ(Count(i)->text(), "0");
    }
    EXPECT_EQ(QFontMetrics(F().font()).height(), 16);
    // Rows are 24 pixels high without gaps, so row r starts at 24 * (r - 1). The three columns end
    // at 51, 119 and 170, and 170 is also where the pointer's ellipse begins.
    for (int row = 1; row <= kRows; ++row) {
        SCOPED_TRACE(row);
        const int top = 24 * (row - 1);
        EXPECT_EQ(Cell(InstructionCell(row))->geometry(), QRect(0, top, 51, 24));
        EXPECT_EQ(Cell(OperandCell(row))->geometry(), QRect(51, top, 68, 24));
        EXPECT_EQ(Cell(RowNumberCell(row))->geometry(), QRect(119, top, 51, 24));
    }
}

TEST_F(WindowTest, InitialState) {
    for (int cell = 1; cell <= kCells; ++cell) {
        SCOPED_TRACE(cell);
        // Cells numbered above 2 * kRows show row numbers, counted from 1 again by taking 2 *
        // kRows off. They are disabled, while the cells up to that number can be edited.
        const QString expected = cell == 1          ? "stp"
                                 : cell > 2 * kRows ? QString::number(cell - 2 * kRows)
                                                    : QString();
        EXPECT_EQ(Cell(cell)->text(), expected);
        EXPECT_EQ(Cell(cell)->isEnabled(), cell <= 2 * kRows);
    }
    EXPECT_EQ(F().ProgramCounter(), 1);
    EXPECT_FALSE(F().Running());
    EXPECT_EQ(Timer()->interval(), 55);
    // The timer ticks although no program runs, so an active timer does not mean a running
    // program; Running() tells that.
    EXPECT_TRUE(Timer()->isActive());
    // A coarse timer fires up to 5 % early, which would run a program faster than its speed.
    EXPECT_EQ(Timer()->timerType(), Qt::PreciseTimer);
    EXPECT_EQ(SpeedBar()->value(), 100);
    EXPECT_EQ(SpeedBar()->minimum(), 50);
    EXPECT_EQ(SpeedBar()->maximum(), 1000);
    EXPECT_EQ(SpeedBar()->singleStep(), 20);
    EXPECT_EQ(SpeedBar()->pageStep(), 100);
}

// What is typed goes to the machine as Windows-1252 bytes, while the cell keeps what was typed
// and where the cursor stands; what the machine gets from elsewhere shows in the cell.
TEST_F(WindowTest, TypedTextReachesTheMachineAndTheCellKeepsItAsTyped) {
    zindel::TEdit* operand = Cell(OperandCell(4));
    operand->setFocus();
    QTest::keyClicks(operand, "12");
    // With the cursor moved to the front, the next characters go in before "12". The cursor must
    // then stand at 3, which it would not if the cell's text were written back after each key.
    QTest::keyClick(operand, Qt::Key_Home);
    // These characters travel as the text of the key event, since the edit inserts that text
    // whatever the key code says.
    for (const QChar c : QString::fromUtf8("ä€ア"))
        QTest::sendKeyEvent(QTest::Click, operand, Qt::Key_unknown, QString(c), Qt::NoModifier);
    EXPECT_EQ(operand->text(), QString::fromUtf8("ä€ア12"));
    EXPECT_EQ(operand->cursorPosition(), 3);
    // ä is byte E4 and € is byte 80 in Windows-1252. The Japanese letter has no byte there, so the
    // machine holds a question mark while the cell still shows the letter.
    EXPECT_EQ(F().Machine().Cell(OperandCell(4)), "\xE4\x80?12");
    // The cursor stands behind the third character, so this deletes the Japanese letter, and the
    // machine loses its question mark.
    QTest::keyClick(operand, Qt::Key_Backspace);
    // The literal is split because a hexadecimal escape takes in every hexadecimal digit that
    // follows: unsplit, the 12 would become part of the escape.
    EXPECT_EQ(F().Machine().Cell(OperandCell(4)), "\xE4\x80"
                                                  "12");
    // Undo changes the text without typing, and the machine must hear of that as well.
    QTest::keyClick(operand, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(F().Machine().Cell(OperandCell(4)), "\xE4\x80?12");

    // A load replaces what every cell shows with what the file holds.
    TempDir dir;
    F().SaveFile(QString::fromStdString(dir / "a.zdl"));
    // The file was written from the machine's bytes, so the letter that had no byte comes back as
    // a question mark, now in the cell as well.
    F().LoadFile(QString::fromStdString(dir / "a.zdl"));
    EXPECT_EQ(operand->text(), QString::fromUtf8("ä€?12"));
    EXPECT_EQ(F().Machine().Cell(OperandCell(4)), "\xE4\x80?12");

    // The step reads what was typed last.
    SetRow(1, "inc", "");
    // The operand is typed after SetRow left it empty, so a count in register 7 proves that the
    // key itself reached the machine before the step.
    QTest::keyClicks(Cell(OperandCell(1)), "7");
    Button("StepButton")->click();
    EXPECT_EQ(Count(7)->text(), "1");
    EXPECT_EQ(F().ProgramCounter(), 2);
}

TEST_F(WindowTest, FocusMovesInCreationOrderWithinEachContainer) {
    // The hidden button, the boxes and the row number cells are left out of the expected order.
    QWidgetList expected;
    for (int reg = 1; reg <= kRegisters; ++reg)
        expected << Number(reg);
    for (int reg = 1; reg <= kRegisters; ++reg)
        expected << Count(reg);
    expected << Button("SaveButton") << Button("LoadButton") << Button("StepButton")
             << Button("StartStopButton") << Button("ResetButton") << &F().HelpPanel()
             << Button("HelpButton") << SpeedBar();
    for (int row = 1; row <= kRows; ++row)
        expected << Cell(InstructionCell(row)) << Cell(OperandCell(row));

    // The focus chain runs through every widget of the window, also those that take no focus, and
    // closes into a ring. Only expected widgets are collected, and the walk starts at the first of
    // them so that both lists begin at the same point and the loop ends after one round.
    QWidgetList chain;
    QWidget* w = expected.front();
    do {
        if (expected.contains(w))
            chain << w;
        w = w->nextInFocusChain();
    } while (w != expected.front());
    EXPECT_EQ(chain, expected);
    EXPECT_EQ(Grid()->focusPolicy(), Qt::NoFocus);
}

TEST_F(WindowTest, GridScrollsByItsBarAndToAFocusedCellOnly) {
    QScrollArea* grid = Grid();
    QScrollBar* bar = grid->verticalScrollBar();
    // The frame takes 2 pixels at the top and 2 at the bottom of the 614.
    EXPECT_EQ(grid->viewport()->height(), 610);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
    // 31 rows of 24 pixels make 744, of which 610 are in view, leaving 134 to scroll.
    EXPECT_EQ(bar->maximum(), 744 - 610);
    EXPECT_EQ(bar->singleStep(), 8);
    EXPECT_EQ(bar->pageStep(), 610);
    // Without tracking, dragging the slider moves the grid only when it is released.
    EXPECT_FALSE(bar->hasTracking());

    // An angle of -120 is one notch of a common mouse wheel downwards, which a plain scroll area
    // would follow.
    QWheelEvent wheel(QPointF(50, 50), grid->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid->viewport(), &wheel);
    EXPECT_EQ(bar->value(), 0);

    // Row 31 ends at 744, so the view must start at 744 - 610 = 134 for the cell to show whole.
    Cell(OperandCell(31))->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), 134);
}

TEST_F(WindowTest, KeysInACellAndTheWheelLeaveTheGridWhereItIs) {
    QScrollBar* bar = Grid()->verticalScrollBar();
    // The click goes to the window, not straight to the cell, so the focus comes to the cell as it
    // does for a user.
    QTest::mouseClick(F().windowHandle(), Qt::LeftButton, {},
                      Cell(OperandCell(10))->mapTo(&F(), QPoint(5, 5)));
    ASSERT_TRUE(Cell(OperandCell(10))->hasFocus());
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_Down, {}},
                {Qt::Key_Down, {}},
                {Qt::Key_Down, {}},
                {Qt::Key_Down, {}},
                {Qt::Key_Down, {}},
                {Qt::Key_Down, {}},
                {Qt::Key_PageDown, {}},
                {Qt::Key_Up, {}},
                {Qt::Key_PageUp, {}},
                {Qt::Key_End, Qt::ControlModifier},
                {Qt::Key_Home, Qt::ControlModifier},
                {Qt::Key_Right, {}},
                {Qt::Key_F5, {}},
                {Qt::Key_Space, Qt::ShiftModifier}};
    for (const auto& k : keys) {
        SCOPED_TRACE(QKeySequence(k.key | k.modifiers).toString().toStdString());
        // Keys sent to the window reach the focused cell first. What an edit does not use passes
        // on to its parents, and a scroll area scrolls by arrow and page keys, so these must be
        // stopped on the way. The focus must not leave the cell either.
        QTest::keyClick(F().windowHandle(), k.key, k.modifiers);
        EXPECT_EQ(bar->value(), 0);
        EXPECT_TRUE(Cell(OperandCell(10))->hasFocus());
    }
    // The three widgets are tried apart because each receives the wheel event itself: the bare
    // grid, a cell on it, and the bar, which by default turns a wheel into a new value.
    for (QWidget* over :
         {static_cast<QWidget*>(Grid()->viewport()), static_cast<QWidget*>(Cell(OperandCell(12))),
          static_cast<QWidget*>(bar)}) {
        SCOPED_TRACE(over->metaObject()->className());
        const QPointF at(3, 3);
        QWheelEvent wheel(at, over->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(over, &wheel);
        EXPECT_EQ(bar->value(), 0);
    }
}

TEST_F(WindowTest, PointerStandsBesideTheRowItExecutes) {
    // Positions are relative to the parent the shapes share with the rows, so they do not change
    // when the grid scrolls.
    const auto shapes = [&] {
        return std::array<QPoint, 4>{PointerEllipse()->pos(), PointerBar()->pos(),
                                     PointerPost()->pos(), PointerSquare()->pos()};
    };
    // At row 1 three shapes stand 5 pixels below the row's top and the square 8; each further row
    // adds 24.
    EXPECT_EQ(shapes(), (std::array<QPoint, 4>{{{170, 5}, {298, 5}, {234, 5}, {354, 8}}}));
    // These are not the places the pointer takes at row 1: the heights here are 72 and 76, against
    // 5 and 8 above.
    EXPECT_EQ(F().PointerHome(),
              (std::array<QPoint, 4>{{{170, 72}, {298, 72}, {234, 72}, {354, 76}}}));
    EXPECT_EQ(PointerEllipse()->size(), QSize(193, 17));
    EXPECT_EQ(PointerBar()->size(), QSize(57, 9));
    EXPECT_EQ(PointerPost()->size(), QSize(9, 17));
    EXPECT_EQ(PointerSquare()->size(), QSize(9, 9));

    SetRow(31, "stp", "");
    GoTo(31);
    Button("StepButton")->click();
    // Row 31 starts at 24 * 30 = 720, which gives 725 and 728.
    EXPECT_EQ(shapes(), (std::array<QPoint, 4>{{{170, 725}, {298, 725}, {234, 725}, {354, 728}}}));
    QApplication::processEvents();
    EXPECT_EQ(Grid()->verticalScrollBar()->value(), 0); // the step scrolls nothing

    // Scrolled by s, the pointer lands beside its row in the scrolled view.
    Grid()->verticalScrollBar()->setValue(40);
    SetRow(3, "stp", "");
    GoTo(3);
    Button("StepButton")->click();
    const QPoint inView = PointerEllipse()->mapTo(Grid()->viewport(), QPoint(0, 0));
    // Row 3 starts at 48, so the ellipse is at 53 in the scrolled content and at 13 in a view
    // scrolled by 40.
    EXPECT_EQ(inView, QPoint(170, 24 * 2 + 5 - 40));

    Button("ResetButton")->click();
    EXPECT_EQ(shapes(), (std::array<QPoint, 4>{{{170, 5}, {298, 5}, {234, 5}, {354, 8}}}));

    // A counter that names no row fails before the pointer moves.
    for (int row : {0, -1, 32, 93}) {
        SCOPED_TRACE(row);
        // Each round starts from row 1, since the round before left the counter on a number that
        // names no row.
        Button("ResetButton")->click();
        SetRow(1, "jmp", QString::number(row));
        // This step succeeds: jmp accepts any whole number and only sets the counter. The next
        // step finds no row there and fails, with the pointer still beside row 1.
        Button("StepButton")->click();
        const ShownBox box = CatchBox([&] { Button("StepButton")->click(); });
        EXPECT_TRUE(box.shown);
        EXPECT_EQ(shapes(), (std::array<QPoint, 4>{{{170, 5}, {298, 5}, {234, 5}, {354, 8}}}));
    }
}

TEST_F(WindowTest, PointerShapesShowTheirColours) {
    QApplication::processEvents();
    const QImage grid = Grid()->grab().toImage();
    // The points below are counted from the ellipse's corner, so the other shapes are found by
    // subtracting its place: the square at 354, 8 begins at 184, 3 and its middle is 188, 7.
    const QPoint origin = PointerEllipse()->mapTo(Grid(), QPoint(0, 0));
    const auto at = [&](int x, int y) { return grid.pixel(origin + QPoint(x, y)) & 0xFFFFFF; };
    EXPECT_EQ(at(30, 8), 0x00FF00u);  // ellipse
    EXPECT_EQ(at(68, 12), 0xFFFFFFu); // vertical bar
    EXPECT_EQ(at(150, 4), 0xFFFFFFu); // horizontal bar
    EXPECT_EQ(at(188, 7), 0xFFFFFFu); // square
    EXPECT_EQ(at(0, 8), kBlack);      // the ellipse's outline at its left end
    // The corner of the rectangle lies outside the ellipse and must let the face colour through.
    EXPECT_EQ(at(0, 0), F().palette().color(QPalette::Button).rgb() & 0xFFFFFF);
}

TEST_F(WindowTest, NewBoxHasFaceColouredWedgesInsideABlackFrame) {
    const QRgb face = F().palette().color(QPalette::Button).rgb() & 0xFFFFFF;
    for (int reg = 1; reg <= 8; ++reg) {
        SCOPED_TRACE(reg);
        ASSERT_EQ(Box(reg)->Image().size(), QSize(277, 68));
        // The frame: every pixel on the picture's edge is black, in the wedges as elsewhere.
        for (int x = 0; x < 277; ++x)
            for (int y : {0, 67})
                ASSERT_EQ(Pixel(reg, x, y), kBlack) << x << "," << y;
        for (int y = 0; y < 68; ++y)
            for (int x : {0, 276})
                ASSERT_EQ(Pixel(reg, x, y), kBlack) << x << "," << y;
        // One pixel in from each corner lies within the frame but outside the rounded outline, so
        // the face colour shows there, not the box's blue.
        for (QPoint wedge : {QPoint(1, 1), QPoint(275, 1), QPoint(1, 66), QPoint(275, 66)})
            EXPECT_EQ(Pixel(reg, wedge.x(), wedge.y()), face);
        EXPECT_EQ(Pixel(reg, 0, 34), kBlack);  // rounded outline on the left edge
        EXPECT_EQ(Pixel(reg, 138, 0), kBlack); // and on the top edge
        EXPECT_EQ(Pixel(reg, 138, 34), kBlue); // inside
        EXPECT_EQ(Pixel(reg, 1, 34), kBlue);
    }
}

TEST_F(WindowTest, ClickedMatchIsOnTheScreenAtOnce) {
    // Installed before the click, with the count button as caption, so that the state of the count
    // at the first paint is kept.
    PaintCounter paints(Box(3), Count(3));
    QTest::mouseClick(Count(3), Qt::LeftButton);
    EXPECT_EQ(Count(3)->text(), "1");
    EXPECT_GE(paints.count, 1);               // painted before the event loop ran again
    // value(0) gives an empty string when nothing was painted, so the check fails instead of
    // reading past the end.
    EXPECT_EQ(paints.captions.value(0), "1"); // a click writes the count first

    const QImage& p = Box(3)->Image();
    // The head is 9 pixels square and the stick 8 wide, both ending at column 13. The stick's
    // extent starts at row 12, within the head's last two rows, which is why the loop below
    // demands solid yellow only from row 14.
    EXPECT_EQ(Extent(p, kRed), QRect(QPoint(5, 5), QPoint(13, 13)));
    EXPECT_EQ(Extent(p, kYellow), QRect(QPoint(6, 12), QPoint(13, 62)));
    for (int y = 14; y <= 62; ++y)
        for (int x = 6; x <= 13; ++x)
            ASSERT_EQ(Pixel(3, x, y), kYellow) << x << "," << y;
    EXPECT_EQ(Pixel(3, 5, 30), kBlue);
    EXPECT_EQ(Pixel(3, 14, 30), kBlue);
    EXPECT_EQ(Pixel(3, 9, 63), kBlue);
    // The other boxes stay empty.
    for (int reg : {1, 2, 4, 5, 6, 7, 8}) {
        EXPECT_EQ(Pixel(reg, 9, 9), kBlue) << reg;
        EXPECT_EQ(Pixel(reg, 9, 30), kBlue) << reg;
    }
}

// A step paints the match and shows it before the count changes; a match painted out shows
// at the next repaint.
TEST_F(WindowTest, SteppedMatchIsOnTheScreenBeforeItsCount) {
    SetRow(1, "inc", "3");
    SetRow(2, "dec", "3");
    QApplication::processEvents();
    PaintCounter paints(Box(3), Count(3));
    Button("StepButton")->click();
    EXPECT_GE(paints.count, 1);
    // Here the count still read 0 when the box was painted, the reverse of a click, which writes
    // the count first.
    EXPECT_EQ(paints.captions.value(0), "0");
    EXPECT_EQ(Count(3)->text(), "1");
    EXPECT_EQ(Pixel(3, 9, 30), kYellow);

    // Repaints still queued from the first step must run before the count is cleared, or they
    // would be taken for paints of the second.
    QApplication::processEvents();
    paints.count = 0;
    Button("StepButton")->click();
    EXPECT_EQ(paints.count, 0);
    EXPECT_EQ(Pixel(3, 9, 30), kBlue);
    EXPECT_EQ(Count(3)->text(), "0");
    QApplication::processEvents();
    EXPECT_GE(paints.count, 1);
}

TEST_F(WindowTest, TwentyTwoMatchesFitTheTwentyThirdReachesTheEdge) {
    for (int i = 0; i < 22; ++i)
        Count(1)->click();
    // Matches stand 12 pixels apart: head n starts at 5 + 12 * (n - 1), so head 22 covers 257 to
    // 265.
    EXPECT_EQ(Extent(Box(1)->Image(), kRed), QRect(QPoint(5, 5), QPoint(265, 13)));
    EXPECT_EQ(Pixel(1, 257, 9), kRed);
    EXPECT_EQ(Pixel(1, 266, 30), kBlue);

    Count(1)->click();
    // Head 23 starts at 269 and would end at 277, one column past the picture's last, 276. It is
    // cut there and lies over the outline and the wedge.
    EXPECT_EQ(Pixel(1, 269, 9), kRed);
    EXPECT_EQ(Pixel(1, 276, 30), kYellow); // over the right outline
    EXPECT_EQ(Pixel(1, 276, 6), kRed);     // in the upper right wedge

    // A deep copy keeps the picture as it is now, whatever is painted on the box later.
    const QImage before = Box(1)->Image().copy();
    Count(1)->click();
    Count(1)->click();
    // Match 24 would start at 281, beyond the picture, so further clicks raise the count and
    // change no pixel.
    EXPECT_EQ(Box(1)->Image(), before);
    EXPECT_EQ(Count(1)->text(), "25");
}

TEST_F(WindowTest, ErasedMatchTurnsExactlyItsPixelsBlue) {
    Count(2)->click();
    Count(2)->click();
    // Taken with two matches in the box; the third is then added and erased again.
    const QImage withOne = Box(2)->Image().copy();
    Count(2)->click();
    // The counter starts after the third click, because a click repaints at once and would be
    // counted.
    PaintCounter paints(Box(2));
    SetRow(1, "dec", "2");
    Button("StepButton")->click();
    EXPECT_EQ(Count(2)->text(), "2");
    EXPECT_EQ(paints.count, 0); // shown at the next repaint only
    QApplication::processEvents();
    EXPECT_GE(paints.count, 1);
    // Match 3 sat inside the blue interior: the picture is as it was with two matches.
    EXPECT_EQ(Box(2)->Image(), withOne);
}

TEST_F(WindowTest, DecOfAnEmptyRegisterPaintsTheLeftEdgeThenIncRestoresTheMatch) {
    SetRow(1, "dec", "4");
    SetRow(2, "inc", "4");
    SetRow(3, "stp", "");
    EXPECT_EQ(Pixel(4, 0, 30), kBlack);
    // A dec erases the match that bears the old count, here match 0, whose place by the same 12
    // pixel pitch is 5 - 12 = -7. Its head would cover -7 to 1 and its stick -6 to 1, so only
    // columns 0 and 1 fall inside the picture and turn blue, the black frame with them.
    Button("StepButton")->click();
    EXPECT_EQ(Count(4)->text(), "-1");
    for (int y = 12; y <= 62; ++y) {
        ASSERT_EQ(Pixel(4, 0, y), kBlue) << y;
        ASSERT_EQ(Pixel(4, 1, y), kBlue) << y;
    }
    EXPECT_EQ(Pixel(4, 0, 9), kBlue); // the head's shape, over the frame
    EXPECT_EQ(Pixel(4, 2, 30), kBlue);

    // An inc paints the match of the new count, here 0, so a strip of match 0 shows at the left
    // edge although the register is empty.
    Button("StepButton")->click();
    EXPECT_EQ(Count(4)->text(), "0");
    EXPECT_EQ(Pixel(4, 0, 30), kYellow);
    EXPECT_EQ(Pixel(4, 1, 30), kYellow);
    EXPECT_EQ(Pixel(4, 0, 9), kRed);
}

TEST_F(WindowTest, ResetRestoresEveryBoxButTheWedges) {
    // Match 23 is the one that reaches the wedge, so fewer clicks would leave nothing for the
    // reset to miss.
    for (int i = 0; i < 23; ++i)
        Count(6)->click();
    Count(7)->click();
    GoTo(9);
    Button("ResetButton")->click();
    for (int reg = 1; reg <= 8; ++reg)
        EXPECT_EQ(Count(reg)->text(), "0");
    EXPECT_EQ(F().ProgramCounter(), 1);
    EXPECT_EQ(Pixel(6, 9, 9), kBlue);
    EXPECT_EQ(Pixel(6, 9, 30), kBlue);
    EXPECT_EQ(Pixel(6, 272, 30), kBlue);
    EXPECT_EQ(Pixel(6, 276, 6), kRed); // the wedges keep the match's paint
    EXPECT_EQ(Pixel(6, 276, 62), kYellow);
    // The outline between the wedges is drawn anew, though the match had covered it at rows such
    // as 30.
    EXPECT_EQ(Pixel(6, 276, 34), kBlack);
    // The one match of box 7 lay inside the outline, so after the reset the box equals box 8,
    // which was never touched.
    EXPECT_EQ(Box(7)->Image(), Box(8)->Image());
}

TEST_F(WindowTest, FailingStepIsReportedInAnApplicationModalBox) {
    SetRow(1, "jmp", "x");
    // Starts as false, so the test also fails if the action for the open box never runs.
    bool clickBlocked = false;
    const ShownBox box = CatchBox([&] { Button("StepButton")->click(); },
                                  [&] {
                                      // Input to the main window goes nowhere while the box is
                                      // open.
                                      const QPoint at =
                                          Count(1)->mapTo(&F(), Count(1)->rect().center());
                                      // The click is sent to the window, where the modal box can
                                      // hold it back; sent straight to the button it would bypass
                                      // that.
                                      QTest::mouseClick(F().windowHandle(), Qt::LeftButton, {}, at);
                                      clickBlocked = Count(1)->text() == "0";
                                  });
    ASSERT_TRUE(box.shown);
    EXPECT_EQ(box.title, "Zindel -Computer");
    EXPECT_EQ(box.text, "'x' is not a valid integer value.");
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.buttons, QStringList{"OK"});
    EXPECT_EQ(box.modality, Qt::ApplicationModal);
    EXPECT_TRUE(clickBlocked);
    // A failed step leaves the counter on its row, so the same row runs again at the next step.
    EXPECT_EQ(F().ProgramCounter(), 1);
    EXPECT_EQ(PointerEllipse()->y(), 5);

    const QPoint at = Count(1)->mapTo(&F(), Count(1)->rect().center());
    // The same click at the same place now counts, which shows that it was the box that stopped it
    // before and not a missed target.
    QTest::mouseClick(F().windowHandle(), Qt::LeftButton, {}, at);
    EXPECT_EQ(Count(1)->text(), "1");
}

TEST_F(WindowTest, ReportAddsAPeriodAlwaysAndTakesTheTitleAfresh) {
    App().SetTitle("Anderer Titel");
    // The message already ends in a period and still gets another, so callers pass their text
    // without one.
    const ShownBox box = CatchBox([&] { Guard([] { throw Exception("Schon ein Punkt."); }); });
    EXPECT_EQ(box.title, "Anderer Titel");
    EXPECT_EQ(box.text, "Schon ein Punkt..");
    const ShownBox markup = CatchBox([&] { Guard([] { throw Exception("<b>x</b>"); }); });
    EXPECT_EQ(markup.text, "<b>x</b>.");
    EXPECT_EQ(markup.format, Qt::PlainText); // shown as typed, not read as markup
    // A message is cut after 1000 characters, the cut shown by an ellipsis.
    const std::string longest(1000, 'w');
    // Exactly 1000 characters pass uncut. With 1001 the last one, the v, is dropped and the
    // ellipsis takes its place before the period.
    EXPECT_EQ(CatchBox([&] { Guard([&] { throw Exception(longest); }); }).text,
              QString::fromStdString(longest) + ".");
    EXPECT_EQ(CatchBox([&] { Guard([&] { throw Exception(longest + "v"); }); }).text,
              QString::fromStdString(longest) + QChar(0x2026) + ".");
    // EAbort ends an action without a report, so Guard swallows it and no box appears.
    const ShownBox silent = CatchBox([&] { Guard([] { throw EAbort("still"); }); });
    EXPECT_FALSE(silent.shown);
}

TEST_F(WindowTest, EveryExceptionIsReportedAndTheProgramGoesOn) {
    SetRow(1, "inc", "2");
    SetRow(2, "stp", "");
    const struct {
        const char* name;
        std::function<void()> fail;
        QString text;
    } cases[] = {
        {"out of memory", [] { throw std::bad_alloc(); }, "Zu wenig Arbeitsspeicher."},
        {"a standard exception", [] { throw std::length_error("basic_string::_M_create"); },
         "Unerwarteter Fehler: basic_string::_M_create."},
        {"anything else", [] { throw 42; }, "Unerwarteter Fehler."},
    };
    // A thrown value that is no exception object has no text, so its report ends after the general
    // words; a standard exception adds its own.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Through the boundary that every handler is entered by.
        const ShownBox box = CatchBox([&] { Guard(c.fail); });
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.title, "Zindel -Computer");
    }
    EXPECT_EQ(Cell(InstructionCell(1))->text(), "inc");
    EXPECT_EQ(Cell(OperandCell(1))->text(), "2");
    // The rows written before the failures still run, so a report costs neither the program nor
    // the window's use.
    Button("StepButton")->click();
    EXPECT_EQ(Count(2)->text(), "1");
}

TEST_F(WindowTest, ReportEndsAMouseCaptureFirst) {
    Button("StepButton")->grabMouse();
    Button("StepButton")->setDown(true);
    // Set to the button rather than null, so a null afterwards proves both that the box was open
    // and that the capture had ended by then.
    QWidget* grabberWhileOpen = Button("StepButton");
    const ShownBox box = CatchBox([&] { Guard([] { throw Exception("Fehler"); }); },
                                  [&] { grabberWhileOpen = QWidget::mouseGrabber(); });
    EXPECT_TRUE(box.shown);
    EXPECT_EQ(grabberWhileOpen, nullptr);
    EXPECT_FALSE(Button("StepButton")->isDown());
}

TEST_F(WindowTest, NumberButtonsAndTheHiddenButtonDoNothing) {
    const QImage before = Box(1)->Image().copy();
    for (int reg = 1; reg <= kRegisters; ++reg)
        Number(reg)->click();
    Button("UnusedButton")->click();
    for (int reg = 1; reg <= 8; ++reg)
        EXPECT_EQ(Count(reg)->text(), "0");
    EXPECT_EQ(Box(1)->Image(), before);
}

TEST_F(WindowTest, ApplicationErrorText) {
    int where = 0;
    const QString text =
        TApplication::ApplicationErrorText("EInOutError", "zindel", &where, "File not found");
    EXPECT_TRUE(text.startsWith("Exception EInOutError in module zindel at "));
    EXPECT_TRUE(text.endsWith(".\nFile not found."));
    // Unlike the report box, this text gets a period only when the message does not end in one,
    // and none when the message is empty.
    EXPECT_TRUE(TApplication::ApplicationErrorText("E", "m", &where, "Ende.").endsWith("\nEnde."));
    EXPECT_TRUE(TApplication::ApplicationErrorText("E", "m", &where, "").endsWith(".\n"));
    // The place as all the hexadecimal digits of an address, in capitals.
    const auto* place = reinterpret_cast<const void*>(quintptr(0xABCDEF));
    // The address is padded to the pointer's width: 16 digits with 8-byte pointers, otherwise 8.
    EXPECT_EQ(TApplication::ApplicationErrorText("E", "m", place, "x"),
              QString("Exception E in module m at %1.\nx.")
                  .arg(sizeof(void*) == 8 ? "0000000000ABCDEF" : "00ABCDEF"));
}

#include "zindel.xpm"

TEST(ApplicationIcon, Is32x32InSixteenColoursAndInstalledAsItIsShownEnlargedCrisply) {
    const QImage shown(zindel_xpm);
    EXPECT_EQ(shown.size(), QSize(32, 32));
    // The set compares whole pixel values with their alpha, so a transparent pixel counts as a
    // colour of its own.
    QSet<QRgb> colours;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            colours.insert(shown.pixel(x, y));
    EXPECT_LE(colours.size(), 16);
    // Each size is the shown picture with every pixel a square of the same colour.
    for (const int size : {32, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const QImage installed(QStringLiteral(ZINDEL_ICONS "/%1.png").arg(size));
        // Must hold before the loop, which reads pixels up to this size and would otherwise leave
        // the picture.
        ASSERT_EQ(installed.size(), QSize(size, size));
        // At 256 the factor is 8, so columns 0 to 7 all map to column 0 of the shown picture. Any
        // smoothing at the edges would break the equality.
        const int factor = size / 32;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                ASSERT_EQ(installed.pixel(x, y), shown.pixel(x / factor, y / factor))
                    << x << "," << y;
    }
}

TEST_F(WindowTest, AMatchErasedFromOverTheOutlineLeavesABluePatch) {
    for (int i = 0; i < 23; ++i)
        Count(1)->click();
    ASSERT_EQ(Pixel(1, 276, 30), kYellow);
    ASSERT_EQ(Pixel(1, 276, 6), kRed);
    SetRow(1, "dec", "1");
    Button("StepButton")->click();
    EXPECT_EQ(Count(1)->text(), "22");
    // Where match 23 lay over the outline and in the wedge, blue now stands.
    EXPECT_EQ(Pixel(1, 276, 30), kBlue);
    EXPECT_EQ(Pixel(1, 276, 6), kBlue);
    EXPECT_EQ(Pixel(1, 276, 61), kBlue);
    EXPECT_EQ(Pixel(1, 276, 67), kBlack); // below the stick the frame is untouched
    EXPECT_EQ(Pixel(1, 265, 9), kRed);    // match 22 stays
}

TEST_F(WindowTest, ThePointerGoesBelowTheVisibleRowsAndScrollsBackWithTheGrid) {
    QScrollArea* grid = Grid();
    const auto topInView = [&] {
        return PointerEllipse()->mapTo(grid->viewport(), QPoint(0, 0)).y();
    };
    for (int row = 26; row <= 31; ++row) {
        SCOPED_TRACE(row);
        SetRow(row, "stp", "");
        GoTo(row);
        Button("StepButton")->click();
        QApplication::processEvents();
        // Row 26 puts the ellipse at 605, its top just in view; row 27 puts it at 629, past the
        // 610.
        EXPECT_EQ(topInView(), 24 * (row - 1) + 5);
        // From row 27 on, wholly below the 610 pixels in view; the grid does not follow.
        EXPECT_EQ(topInView() >= 610, row >= 27);
        EXPECT_EQ(grid->verticalScrollBar()->value(), 0);
    }
    SetRow(3, "stp", "");
    GoTo(3);
    Button("StepButton")->click();
    grid->verticalScrollBar()->setValue(40);
    QApplication::processEvents();
    EXPECT_EQ(topInView(), 24 * 2 + 5 - 40);
    grid->verticalScrollBar()->setValue(0);
    QApplication::processEvents();
    EXPECT_EQ(topInView(), 24 * 2 + 5);
    EXPECT_EQ(PointerSquare()->mapTo(grid->viewport(), QPoint(0, 0)), QPoint(354, 24 * 2 + 8));
}

TEST_F(WindowTest, RepeatedFailingStepsKeepThePointerBesideTheFailingRow) {
    SetRow(1, "jmp", "7");
    SetRow(7, "inc", "sieben");
    // The jump succeeds and leaves the counter on row 7; the failures come from the steps after
    // it.
    Button("StepButton")->click();
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        const ShownBox box = CatchBox([&] { Button("StepButton")->click(); });
        EXPECT_EQ(box.text, "'sieben' is not a valid integer value.");
        EXPECT_EQ(F().ProgramCounter(), 7);
        // The pointer has moved to row 7 although the step failed: it moves once the row is known
        // to exist, before the operand is read. Repeating the step must not move it further.
        EXPECT_EQ(PointerEllipse()->pos(), QPoint(170, 24 * 6 + 5));
        EXPECT_EQ(PointerSquare()->pos(), QPoint(354, 24 * 6 + 8));
    }
    EXPECT_EQ(Count(1)->text(), "0");
    // Text set from code reaches the machine as well, so the corrected row runs at the next step.
    Cell(OperandCell(7))->setText("1");
    Button("StepButton")->click();
    EXPECT_EQ(F().ProgramCounter(), 8);
    EXPECT_EQ(Count(1)->text(), "1");
}

TEST_F(WindowTest, AHalfHiddenCellIsScrolledWholeIntoViewWhenFocused) {
    QScrollBar* bar = Grid()->verticalScrollBar();
    // The grid moves no further than it must. A cell below the view is brought to its lower edge,
    // row 26 by 624 - 610 = 14; a cell above it is brought to its upper edge, row 6 to 24 * 5 =
    // 120.
    const struct {
        int scrolledTo;
        int row;
        int expected;
    } cases[] = {
        {0, 25, 0},    // ends at 600, inside the 610 in view
        {0, 26, 14},   // 600 to 624: its lower part was hidden
        {134, 7, 134}, // starts at 144, in view
        {134, 6, 120}, // 120 to 144: its upper part was hidden
        {134, 1, 0},   // wholly above
        {0, 31, 134},  // wholly below
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        Cell(InstructionCell(1))->clearFocus();
        // The starting place is set before the cell takes the focus, as the scrolling under test
        // is the answer to that focus.
        bar->setValue(c.scrolledTo);
        Cell(OperandCell(c.row))->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(bar->value(), c.expected);
        // A cell that already has the focus gets no new focus event, so the focus is given up
        // before the next case.
        Cell(OperandCell(c.row))->clearFocus();
    }
}
