// SPDX-License-Identifier: GPL-3.0-or-later
// The opcode menu and the help panel, through real mouse and key events.
#include "WindowFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

using namespace zindel;

namespace {

// Drives the main window with synthetic mouse and key events, then checks the texts of cells, menu
// and help panel, and at times the machine behind them. A test for the opcode menu goes in a fixed
// order: RightClick opens it on a cell, and Choose then clicks an entry of the open menu. Where a
// popup might run its own event loop, or where none should open, PopupOf wraps the click instead.
// Keys sent to the window reach whichever widget has the focus, so those tests set the focus
// first.
class CommandTest : public WindowTest {
protected:
    // Events go to the native window and not to a widget, so a place within a widget has to be
    // restated in the window's coordinates.
    QPoint InWindow(QWidget* w, QPoint at) { return w->mapTo(&F(), at); }

    // Sent through the window handle, so Qt finds the receiver by position as it does for a real
    // mouse. A widget covered by another at that point would not get the click.
    void RightClick(QWidget* w, QPoint at = {10, 10}) {
        QTest::mouseClick(F().windowHandle(), Qt::RightButton, {}, InWindow(w, at));
    }

    // Needs the menu open. A caption that matches no entry clicks nothing and reports nothing, so
    // the caller's later checks have to show that the choice took effect.
    void Choose(const QString& caption, Qt::MouseButton button = Qt::LeftButton) {
        for (QAction* item : Menu()->actions())
            if (item->text() == caption)
                QTest::mouseClick(Menu(), button, {}, Menu()->actionGeometry(item).center());
    }

    // Runs action and closes any popup it opens; gives the popup that opened, if any. A menu
    // that runs its own loop is closed from within it.
    QWidget* PopupOf(const std::function<void()>& action) {
        // Stays null when no popup is found. The callers only compare the pointer and never use
        // the widget behind it, which may be gone once closed.
        QWidget* seen = nullptr;
        const auto closeOpen = [&] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                seen = popup;
                popup->close();
            }
        };
        // Two closings are needed. If the popup runs its own loop, action() does not return until
        // it closes, so the timer closes it from inside that loop. If the popup opens without a
        // loop, the direct call after action() catches it. The second call leaves seen alone when
        // nothing is open.
        QTimer once;
        once.setSingleShot(true);
        QObject::connect(&once, &QTimer::timeout, closeOpen);
        once.start(0);
        action();
        closeOpen();
        return seen;
    }
};

} // namespace

// The object name is built from the caption with its first letter raised: "dec" gives "OpcodeDec".
TEST_F(CommandTest, MenuHasTheFiveWordsWithoutShortcuts) {
    QStringList captions;
    for (QAction* item : Menu()->actions()) {
        captions << item->text();
        EXPECT_TRUE(item->shortcut().isEmpty());
        EXPECT_EQ(item->objectName(),
                  "Opcode" + item->text().left(1).toUpper() + item->text().mid(1));
    }
    EXPECT_EQ(captions, (QStringList{"dec", "inc", "isz", "jmp", "stp"}));
}

// The offset (12, 9) differs from RightClick's default, so the position check shows that the menu
// follows the pointer. Only the instruction cell may change: the operand stays "7" and the program
// counter stays at 1.
TEST_F(CommandTest, RightClickOnAnInstructionCellOpensTheMenuThere) {
    SetRow(5, "jmp", "7");
    QLineEdit* cell = Cell(InstructionCell(5));
    RightClick(cell, {12, 9});
    ASSERT_TRUE(Menu()->isVisible());
    EXPECT_EQ(Menu()->pos(), cell->mapToGlobal(QPoint(12, 9)));
    Choose("isz");
    EXPECT_FALSE(Menu()->isVisible());
    EXPECT_EQ(cell->text(), "isz");
    EXPECT_EQ(Cell(OperandCell(5))->text(), "7");
    EXPECT_EQ(F().ProgramCounter(), 1);
}

// The old text is replaced and not added to, whether it was empty, 500 characters long or padded
// with spaces. The last part picks an entry with the right button, which counts as a choice too.
TEST_F(CommandTest, ChoiceReplacesAnyTextWithEitherButton) {
    for (const QString& before : {QString(), QString(500, QLatin1Char('x')), QString("  inc ")}) {
        Cell(InstructionCell(9))->setText(before);
        RightClick(Cell(InstructionCell(9)));
        Choose("stp");
        EXPECT_EQ(Cell(InstructionCell(9))->text(), "stp");
    }
    RightClick(Cell(InstructionCell(9)));
    Choose("dec", Qt::RightButton);
    EXPECT_EQ(Cell(InstructionCell(9))->text(), "dec");
}

// Ten characters over the limit make the cell read-only. The choice must still get through, reach
// the machine's copy of the cell and make the field editable again, since "inc" is short.
TEST_F(CommandTest, AChoiceReplacesATextTooLongToEditWhole) {
    TEdit* cell = Cell(InstructionCell(4));
    cell->SetText(QString(TEdit::kLongestEditable + 10, QLatin1Char('x')));
    ASSERT_TRUE(cell->isReadOnly());
    RightClick(cell);
    Choose("inc");
    EXPECT_EQ(cell->Text(), "inc");
    EXPECT_EQ(F().Machine().Cell(InstructionCell(4)), "inc");
    EXPECT_FALSE(cell->isReadOnly());
}

// The press lands in the cell and the release 20 pixels past its right edge. Qt still delivers
// that release to the pressed cell, so the cell itself has to notice that the pointer has left.
TEST_F(CommandTest, TheRightButtonReleasedOutsideTheCellOpensNothing) {
    QLineEdit* cell = Cell(InstructionCell(6));
    QWidget* popup = PopupOf([&] {
        QTest::mousePress(F().windowHandle(), Qt::RightButton, {}, InWindow(cell, {10, 10}));
        QTest::mouseRelease(F().windowHandle(), Qt::RightButton, {},
                            InWindow(cell, {cell->width() + 20, 10}));
    });
    EXPECT_EQ(popup, nullptr);
    EXPECT_FALSE(Menu()->isVisible());
}

// For a menu asked for by key, the position carried in the event, here (5, 5), is ignored and the
// cell's top left corner is used. Escape closes the menu without a choice, so the cell stays
// empty. The same event with Shift held opens no opcode menu.
TEST_F(CommandTest, TheMenuKeyOpensTheMenuAtTheCellsCorner) {
    QLineEdit* cell = Cell(InstructionCell(3));
    cell->setFocus();
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5),
                          cell->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(cell, &key);
    ASSERT_TRUE(Menu()->isVisible());
    EXPECT_EQ(Menu()->pos(), cell->mapToGlobal(QPoint(0, 0)));
    QTest::keyClick(Menu(), Qt::Key_Escape);
    EXPECT_FALSE(Menu()->isVisible());
    EXPECT_EQ(cell->text(), "");

    QContextMenuEvent shifted(QContextMenuEvent::Keyboard, QPoint(5, 5),
                              cell->mapToGlobal(QPoint(5, 5)), Qt::ShiftModifier);
    QApplication::sendEvent(cell, &shifted);
    EXPECT_FALSE(Menu()->isVisible());
}

// A popup of another kind is allowed here, such as a field's own edit menu. PopupOf closes it, so
// that it cannot take the next widget's click.
TEST_F(CommandTest, OtherCellsNeverOpenTheOpcodeMenu) {
    for (QWidget* w : {static_cast<QWidget*>(Cell(OperandCell(2))),
                       static_cast<QWidget*>(Cell(RowNumberCell(2))),
                       static_cast<QWidget*>(Button("StepButton"))}) {
        SCOPED_TRACE(w->objectName().toStdString());
        QWidget* popup = PopupOf([&] { RightClick(w); });
        EXPECT_NE(popup, Menu());
    }
    EXPECT_EQ(Cell(OperandCell(2))->text(), "");
}

// Row 1 runs once and puts 1 in register 1, which leaves the counter at 2. The "stp" chosen there
// during the run must hold through four more ticks. Had row 2 kept its "inc", the loop over rows 1
// to 3 would have gone on raising the count.
TEST_F(CommandTest, DuringARunAChosenStpHoldsTheMachineThere) {
    SetRow(1, "inc", "1");
    SetRow(2, "inc", "1");
    SetRow(3, "jmp", "1");
    Button("StartStopButton")->click();
    Tick();
    RightClick(Cell(InstructionCell(2)));
    Choose("stp");
    for (int i = 0; i < 4; ++i)
        Tick();
    EXPECT_EQ(F().ProgramCounter(), 2);
    EXPECT_EQ(Count(1)->text(), "1");
}

TEST_F(CommandTest, HelpPanelShowsAndHidesWithItsCaptions) {
    QPlainTextEdit* memo = &F().HelpPanel();
    const QStringList lines = memo->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 16);
    EXPECT_EQ(lines[1], "Die Befehle des Zindel Computers:");
    EXPECT_EQ(lines[3], "   jmp XX :   Setze Programmzähler auf Befehl Nr. XX         (jmp=jump).");
    EXPECT_EQ(lines[4], QString(15, ' '));
    EXPECT_EQ(lines[5],
              "   dec YY:   Entferne Streichholz aus Register Nr. YY         (dcrementiere)");
    EXPECT_EQ(lines[6], QString(19, ' ') + "und gehe zum nächsten Befehl.");
    EXPECT_EQ(lines[8],
              "    inc YY:   Lege ein Streichholz in Register Nr. YY            (incrementiere)");
    EXPECT_EQ(lines[9], QString(18, ' ') + "und gehe zum nächsten Befehl.");
    EXPECT_EQ(lines[11], "    isz YY:   Prüfe Register YY .                           (is zero ?)");
    EXPECT_EQ(lines[12], QString(18, ' ') + "Wenn es nicht leer ist, gehe zum nächsten Befehl,");
    EXPECT_EQ(lines[13], QString(18, ' ') + "wenn  es leer ist, zum übernächsten.");
    EXPECT_EQ(lines[15], "    stp:          Stop!");
    for (int empty : {0, 2, 7, 10, 14})
        EXPECT_EQ(lines[empty], "");
    EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_FALSE(memo->isReadOnly());

    // The panel starts hidden, and the caption tells what the next click does: "helpaus" while the
    // panel shows, "help" while it is hidden. Three clicks leave it shown, ready for the typing
    // below.
    const QStringList captions = {"helpaus", "help", "helpaus"};
    for (const QString& caption : captions) {
        QTest::mouseClick(Button("HelpButton"), Qt::LeftButton);
        EXPECT_EQ(Button("HelpButton")->text(), caption);
        EXPECT_EQ(memo->isVisible(), caption == "helpaus");
    }
    // Shown, it lies above every control it overlaps.
    EXPECT_EQ(memo->parentWidget()->children().last(), memo);

    // Text typed into the panel must survive hiding and showing it, so the two clicks may not
    // reload the help text.
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, "Notiz");
    QTest::mouseClick(Button("HelpButton"), Qt::LeftButton);
    QTest::mouseClick(Button("HelpButton"), Qt::LeftButton);
    EXPECT_TRUE(memo->toPlainText().endsWith("Stop!Notiz"));
}

TEST_F(CommandTest, TheHelpPanelTakesNotesUpToItsLimit) {
    QTest::mouseClick(Button("HelpButton"), Qt::LeftButton);
    TMemo& memo = F().HelpPanel();
    memo.setFocus();
    memo.moveCursor(QTextCursor::End);
    // characterCount() also counts the paragraph end that closes each document, hence one less for
    // the text itself.
    const int before = memo.document()->characterCount() - 1;
    QGuiApplication::clipboard()->setText(QString(1000000, QLatin1Char('n')));
    QTest::keyClick(F().windowHandle(), Qt::Key_V, Qt::ControlModifier);
    // A paste that is too long is cut to the room left and not refused: the old text stays and
    // exactly kLongest - before of the pasted letters follow it.
    EXPECT_EQ(memo.document()->characterCount() - 1, TMemo::kLongest);
    EXPECT_TRUE(memo.toPlainText().startsWith(QStringLiteral("\nDie Befehle")));
    EXPECT_TRUE(memo.toPlainText().endsWith(QString(TMemo::kLongest - before, QLatin1Char('n'))));
    // At the limit, both a letter and a new line are refused.
    for (const Qt::Key key : {Qt::Key_A, Qt::Key_Return})
        QTest::keyClick(F().windowHandle(), key);
    EXPECT_EQ(memo.document()->characterCount() - 1, TMemo::kLongest);
    // Room made by deleting is room again.
    QTest::keyClick(F().windowHandle(), Qt::Key_Backspace);
    QTest::keyClick(F().windowHandle(), Qt::Key_B);
    EXPECT_TRUE(memo.toPlainText().endsWith(QStringLiteral("nb")));
}

TEST_F(CommandTest, ATypedTextTooLongToEditGoesBesideTheCell) {
    TEdit* operand = Cell(OperandCell(1));
    SetRow(1, "jmp", "");
    operand->setFocus();
    // One character over the limit: a "1" and kLongestEditable zeros. It arrives as the text of a
    // single key event, so the cell meets the whole length at once.
    const QString text = QStringLiteral("1") + QString(TEdit::kLongestEditable, QLatin1Char('0'));
    QTest::sendKeyEvent(QTest::Click, F().windowHandle(), Qt::Key_1, text, Qt::NoModifier);
    EXPECT_TRUE(operand->isReadOnly());
    EXPECT_EQ(operand->Text(), text);
    // The machine must hold the full text too, not the shortened form that the field displays.
    EXPECT_EQ(F().Machine().Cell(OperandCell(1)).size(), std::size_t(text.size()));

    // Pasted, by the keys or by the field's own menu, in the middle of what the cell holds.
    const QString pasted(TEdit::kLongestEditable, QLatin1Char('p'));
    QGuiApplication::clipboard()->setText(pasted);
    TEdit* other = Cell(OperandCell(2));
    other->setText("ab");
    // With the cursor between "a" and "b", the paste has to be joined from both halves, giving
    // kLongestEditable + 2 characters.
    other->setCursorPosition(1);
    other->setFocus();
    QTest::keyClick(F().windowHandle(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(other->Text(), "a" + pasted + "b");
    EXPECT_TRUE(other->isReadOnly());

    TEdit* third = Cell(OperandCell(3));
    third->setText("c");
    third->setFocus();
    third->end(false);
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(5, 5),
                              third->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(third, &menuKey);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    // The Paste entry is recognised by the shortcut shown after the tab in its text, which does
    // not depend on the language of its label.
    const QString keys = QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    QAction* paste = nullptr;
    for (QAction* item : menu->actions())
        if (item->text().endsWith('\t' + keys))
            paste = item;
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    menu->close();
    EXPECT_EQ(third->Text(), "c" + pasted);
    EXPECT_TRUE(third->isReadOnly());
}

TEST_F(CommandTest, TheMenuDismissedByAClickElsewhereLeavesTheCell) {
    SetRow(5, "jmp", "2");
    QLineEdit* cell = Cell(InstructionCell(5));
    RightClick(cell);
    ASSERT_TRUE(Menu()->isVisible());
    // A press outside the menu, over a register's box, closes it and chooses nothing.
    const QPoint elsewhere = Menu()->mapFromGlobal(Box(3)->mapToGlobal(Box(3)->rect().center()));
    ASSERT_FALSE(Menu()->rect().contains(elsewhere));
    QTest::mouseClick(Menu(), Qt::LeftButton, {}, elsewhere);
    EXPECT_FALSE(Menu()->isVisible());
    EXPECT_EQ(cell->text(), "jmp");
    EXPECT_EQ(Cell(OperandCell(5))->text(), "2");
}

TEST_F(CommandTest, TheLongestTextACellEditsAndAPasteOverASelection) {
    TEdit* cell = Cell(OperandCell(4));
    // Exactly kLongestEditable characters can still be edited; one more makes the cell read-only.
    // Text() then gives the whole text, while text() gives only the first kShownOfLonger
    // characters and an ellipsis.
    cell->SetText(QString(TEdit::kLongestEditable, QLatin1Char('e')));
    EXPECT_FALSE(cell->isReadOnly());
    EXPECT_EQ(cell->text().size(), TEdit::kLongestEditable);
    cell->SetText(QString(TEdit::kLongestEditable + 1, QLatin1Char('e')));
    EXPECT_TRUE(cell->isReadOnly());
    EXPECT_EQ(cell->Text().size(), TEdit::kLongestEditable + 1);
    EXPECT_EQ(cell->text(), QString(TEdit::kShownOfLonger, QLatin1Char('e')) + QChar(0x2026));

    // A paste that replaces a selection counts what it removes: the result still fits.
    const QString start(TEdit::kLongestEditable - 10, QLatin1Char('a'));
    cell->SetText(start);
    cell->setFocus();
    // Of the kLongestEditable - 10 characters, 20 are removed and 30 put in, which comes to
    // kLongestEditable exactly. Counting the paste without the selection would give 20 too many
    // and wrongly lock the field.
    cell->setSelection(100, 20);
    QGuiApplication::clipboard()->setText(QString(30, QLatin1Char('p')));
    QTest::keyClick(F().windowHandle(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_FALSE(cell->isReadOnly());
    EXPECT_EQ(cell->Text(), start.left(100) + QString(30, QLatin1Char('p')) + start.mid(120));
    EXPECT_EQ(cell->Text().size(), TEdit::kLongestEditable);
    // It was an edit of the field, which the undo key takes back.
    QTest::keyClick(F().windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(cell->Text(), start);
    QTest::keyClick(F().windowHandle(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(cell->Text().size(), TEdit::kLongestEditable);
    // One character more than fits goes beside the field, whole.
    cell->setSelection(0, 1);
    QGuiApplication::clipboard()->setText(QStringLiteral("xy"));
    QTest::keyClick(F().windowHandle(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(cell->isReadOnly());
    EXPECT_EQ(cell->Text().size(), TEdit::kLongestEditable + 1);
    EXPECT_TRUE(cell->Text().startsWith(QStringLiteral("xya")));

    // An empty clipboard pasted over a selection takes the selection away, as a field does.
    cell->SetText(QStringLiteral("jmp"));
    // Marks the "mp" of "jmp", so "j" is left.
    cell->setSelection(1, 2);
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(F().windowHandle(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(cell->Text(), "j");
}

TEST_F(CommandTest, TheHelpPanelCountsASelectionItReplacesAsRoom) {
    QTest::mouseClick(Button("HelpButton"), Qt::LeftButton);
    TMemo& memo = F().HelpPanel();
    // Ten below the limit; replacing 20 characters by 30 then fills the panel exactly. The tail
    // after position 120 is kLongest - 130 long.
    memo.setPlainText(QString(TMemo::kLongest - 10, QLatin1Char('m')));
    memo.setFocus();
    QTextCursor cursor = memo.textCursor();
    cursor.setPosition(100);
    cursor.setPosition(120, QTextCursor::KeepAnchor);
    // textCursor() gives a copy, so the selection takes effect only once it is set back.
    memo.setTextCursor(cursor);
    QGuiApplication::clipboard()->setText(QString(30, QLatin1Char('p')));
    QTest::keyClick(F().windowHandle(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(memo.toPlainText(), QString(100, QLatin1Char('m')) + QString(30, QLatin1Char('p')) +
                                      QString(TMemo::kLongest - 130, QLatin1Char('m')));
    // Typed over a selection when the panel is full: the selection makes the room.
    cursor.setPosition(0);
    // Two characters give way to one, so the full panel ends one below its limit.
    cursor.setPosition(2, QTextCursor::KeepAnchor);
    memo.setTextCursor(cursor);
    QTest::keyClick(F().windowHandle(), Qt::Key_Z);
    EXPECT_TRUE(memo.toPlainText().startsWith(QStringLiteral("zm")));
    EXPECT_EQ(memo.document()->characterCount() - 1, TMemo::kLongest - 1);
}
