// SPDX-License-Identifier: GPL-3.0-or-later
// The window as assistive technology reads it: the name, role, value and state of every
// control, in the words of the window.
#include "Accessibility.h"
#include "AccessibleWindow.h"
#include "Wording.h"

#include <QMenu>

using namespace zindel;

// Runs captions through MatchesText and compares the spoken form. The singular belongs to 1 and -1
// alone, so 0 reads as a plural; a leading "-" becomes the word "minus", and a caption that is no
// number comes back unchanged. The magnitude of -2147483648 does not fit a 32-bit int, so code
// that negates the number as an int would fail that row.
TEST(AccessibleTexts, CountsReadAsMatches) {
    const struct {
        const char* caption;
        const char* spoken;
    } cases[] = {{"0", "0 Streichhölzer"},
                 {"1", "1 Streichholz"},
                 {"2", "2 Streichhölzer"},
                 {"22", "22 Streichhölzer"},
                 {"-1", "minus 1 Streichholz"},
                 {"-7", "minus 7 Streichhölzer"},
                 {"2147483647", "2147483647 Streichhölzer"},
                 {"-2147483648", "minus 2147483648 Streichhölzer"},
                 {"x", "x"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(MatchesText(c.caption), c.spoken);
    }
    // Both names build on the wording above: the box name ends after the count, while the button
    // name goes on to say what a press does.
    EXPECT_EQ(RegisterBoxName(3, "5"), "Register 3: 5 Streichhölzer");
    EXPECT_EQ(CountButtonName(3, "1"), "Register 3: 1 Streichholz, ein Streichholz dazulegen");
}

// Tab from the first control goes round every control a user can reach, each named.
TEST_F(AccessibleWindowTest, TabReachesEveryControlByItsName) {
    Named("HelpButton")->setFocus();
    Key(Qt::Key_Space); // the help panel joins the round
    QStringList expected;
    for (int reg = 1; reg <= kRegisters; ++reg)
        expected << QString("Register %1").arg(reg);
    for (int reg = 1; reg <= kRegisters; ++reg)
        expected << QString("Register %1: 0 Streichhölzer, ein Streichholz dazulegen").arg(reg);
    // With the panel open, "Hilfe" is the panel and "helpaus" the button that opened it, so Tab
    // reaches the panel before its button.
    expected << "Speichern"
             << "Laden"
             << "Einzelschritt"
             << "Start"
             << "Rücksetzen"
             << "Hilfe"
             << "helpaus"
             << "Geschwindigkeit";
    for (int row = 1; row <= kRows; ++row)
        expected << QString("Zeile %1, Befehl").arg(row) << QString("Zeile %1, Operand").arg(row);
    // 8 number buttons, 8 count buttons, the 8 names above and 2 cells for each of 31 rows: 8 + 8
    // + 8 + 62 = 86. A change to kRegisters or kRows stops the test here and needs a new total.
    ASSERT_EQ(expected.size(), 86);

    Number(1)->setFocus();
    QStringList reached;
    for (int i = 0; i < expected.size(); ++i) {
        // The name is taken before Tab is pressed, so the list starts with the control focused
        // above, and the last Tab must lead back to it.
        reached << Name(QApplication::focusWidget());
        Key(Qt::Key_Tab);
    }
    EXPECT_EQ(reached, expected);
    EXPECT_EQ(QApplication::focusWidget(), Number(1));
}

TEST_F(AccessibleWindowTest, EveryControlHasItsNameRoleValueAndState) {
    // Help panel and opcode menu are opened before the table is built, because the table reads the
    // panel's text and has a row for the menu.
    Named("HelpButton")->setFocus();
    Key(Qt::Key_Space);
    MenuKey(Cell(InstructionCell(2)));
    ASSERT_TRUE(Menu()->isVisible());
    const struct {
        QObject* control;
        QString name;
        QAccessible::Role role;
        QString value;
        bool focusable;
    } controls[] = {
        {&F(), "Der Zindel-Computer (Simulator des Zindel-Teams)", QAccessible::Window, "", false},
        {Named("BoxPanel"), "", QAccessible::Grouping, "", false},
        {Named("NumberPanel"), "", QAccessible::Grouping, "", false},
        {Named("CountPanel"), "", QAccessible::Grouping, "", false},
        {Number(3), "Register 3", QAccessible::Button, "", true},
        {Count(3), "Register 3: 0 Streichhölzer, ein Streichholz dazulegen", QAccessible::Button,
         "", true},
        {Box(3), "Register 3: 0 Streichhölzer", QAccessible::StaticText, "0 Streichhölzer", false},
        {Named("SaveButton"), "Speichern", QAccessible::Button, "", true},
        {Named("LoadButton"), "Laden", QAccessible::Button, "", true},
        {Named("StepButton"), "Einzelschritt", QAccessible::Button, "", true},
        {Named("StartStopButton"), "Start", QAccessible::Button, "", true},
        {Named("ResetButton"), "Rücksetzen", QAccessible::Button, "", true},
        {Named("HelpButton"), "helpaus", QAccessible::Button, "", true},
        {Named("HelpPanel"), "Hilfe", QAccessible::EditableText, F().HelpPanel().toPlainText(),
         true},
        {Named("SpeedBar"), "Geschwindigkeit", QAccessible::ScrollBar, "100", true},
        {Grid()->verticalScrollBar(), "Programmzeilen blättern", QAccessible::ScrollBar, "0",
         false},
        {Cell(InstructionCell(1)), "Zeile 1, Befehl", QAccessible::EditableText, "stp", true},
        {Cell(OperandCell(1)), "Zeile 1, Operand", QAccessible::EditableText, "", true},
        {Cell(RowNumberCell(1)), "Zeile 1, Nummer", QAccessible::EditableText, "1", false},
        {Cell(InstructionCell(31)), "Zeile 31, Befehl", QAccessible::EditableText, "", true},
        {Cell(OperandCell(31)), "Zeile 31, Operand", QAccessible::EditableText, "", true},
        {Cell(RowNumberCell(31)), "Zeile 31, Nummer", QAccessible::EditableText, "31", false},
        {Menu(), "Befehle", QAccessible::PopupMenu, "", false},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name.toStdString());
        QAccessibleInterface* iface = Of(c.control);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->text(QAccessible::Name), c.name);
        EXPECT_EQ(iface->role(), c.role);
        QAccessibleTextInterface* text = iface->textInterface();
        // Controls with a text interface, such as the cells and the help panel, are compared by
        // their whole text; the others by their Value string, which is empty for buttons and
        // panels.
        EXPECT_EQ(text ? text->text(0, text->characterCount()) : iface->text(QAccessible::Value),
                  c.value);
        EXPECT_EQ(iface->state().focusable, c.focusable);
    }
    // At the start the bar's value is 100 but its description says 55 milliseconds, so the
    // description cannot simply repeat the value. At 120 the two numbers agree.
    EXPECT_EQ(Of(Named("SpeedBar"))->text(QAccessible::Description), "55 Millisekunden je Schritt");
    qobject_cast<QScrollBar*>(Named("SpeedBar"))->setValue(120);
    EXPECT_EQ(Of(Named("SpeedBar"))->text(QAccessible::Description),
              "120 Millisekunden je Schritt");
    // The value interface gives the bare number, where the Value text checked in the table gives
    // it in words.
    EXPECT_EQ(Of(Box(3))->valueInterface()->currentValue(), 0);
    EXPECT_TRUE(Of(Cell(RowNumberCell(1)))->state().disabled);
    QAccessibleInterface* panel = Of(Named("BoxPanel"));
    // Children count from 0 and registers from 1, so child 7 is the box of register 8. The count
    // is asserted first because child(7) is dereferenced below. The link is then checked from
    // child to parent as well.
    ASSERT_EQ(panel->childCount(), kRegisters);
    EXPECT_EQ(panel->child(7)->object(), Box(8));
    EXPECT_EQ(Of(Box(8))->parent()->object(), Named("BoxPanel"));
}

TEST_F(AccessibleWindowTest, NamesAndValuesFollowEveryChangeOfACount) {
    // Reads one count in three places: the button's name, the box's name and the box's numeric
    // value. Each must follow a key press, a program step and a reset.
    const auto read = [&](int reg) {
        return QStringList{Name(Count(reg)), Name(Box(reg)),
                           Of(Box(reg))->valueInterface()->currentValue().toString()};
    };
    Count(1)->setFocus();
    Key(Qt::Key_Space);
    EXPECT_EQ(read(1), (QStringList{"Register 1: 1 Streichholz, ein Streichholz dazulegen",
                                    "Register 1: 1 Streichholz", "1"}));
    Key(Qt::Key_Space);
    EXPECT_EQ(read(1), (QStringList{"Register 1: 2 Streichhölzer, ein Streichholz dazulegen",
                                    "Register 1: 2 Streichhölzer", "2"}));
    // Register 2 still holds 0, so one "dec" takes it to -1: a count may go below zero, and the
    // names then say "minus".
    SetRow(1, "dec", "2");
    Button("StepButton")->click();
    EXPECT_EQ(read(2), (QStringList{"Register 2: minus 1 Streichholz, ein Streichholz dazulegen",
                                    "Register 2: minus 1 Streichholz", "-1"}));
    // The second step runs row 2 and raises register 1 from 2 to 3.
    SetRow(2, "inc", "1");
    Button("StepButton")->click();
    EXPECT_EQ(read(1)[1], "Register 1: 3 Streichhölzer");
    Button("ResetButton")->click();
    // The reset has to bring back both 3 and -1 to 0, in names and values alike.
    for (int reg : {1, 2})
        EXPECT_EQ(read(reg), (QStringList{QString("Register %1: 0 Streichhölzer, ein Streichholz "
                                                  "dazulegen")
                                              .arg(reg),
                                          QString("Register %1: 0 Streichhölzer").arg(reg), "0"}));
}

TEST_F(AccessibleWindowTest, PointerRowIsInTheCellsOfThatRow) {
    // PointerRows returns a list, so comparing it with a single row also shows that no other row
    // is still marked.
    EXPECT_EQ(PointerRows(), std::vector<int>{1});
    SetRow(1, "jmp", "3");
    SetRow(3, "jmp", "31");
    SetRow(31, "stp", "");
    // A step marks the row it runs, so a jump shows one step later: the first step runs row 1,
    // where the pointer already stood, the second lands on 3, the third on 31. The "stp" there
    // keeps the fourth on 31.
    for (int row : {1, 3, 31, 31}) {
        SCOPED_TRACE(row);
        Button("StepButton")->click();
        EXPECT_EQ(PointerRows(), std::vector<int>{row});
    }
    Button("ResetButton")->click();
    EXPECT_EQ(PointerRows(), std::vector<int>{1});
}

TEST_F(AccessibleWindowTest, OpenOpcodeMenuIsTheWindowsChildWithItsItems) {
    // -1 means the menu is not among the window's children, as is expected before it opens and
    // again after it closes.
    EXPECT_EQ(MenuAmongChildren(), -1);
    MenuKey(Cell(InstructionCell(4)));
    ASSERT_TRUE(Menu()->isVisible());

    QAccessibleInterface* menu = Of(Menu());
    const int index = MenuAmongChildren();
    ASSERT_GE(index, 0);
    // The index found by walking the children must match what indexOfChild answers, so that both
    // directions of the tree agree.
    EXPECT_EQ(Of(&F())->indexOfChild(menu), index);
    QStringList items;
    for (int i = 0; i < menu->childCount(); ++i) {
        EXPECT_EQ(menu->child(i)->role(), QAccessible::MenuItem);
        items << menu->child(i)->text(QAccessible::Name);
    }
    EXPECT_EQ(items, (QStringList{"dec", "inc", "isz", "jmp", "stp"}));

    // The popup is a window of its own, so the keys go to its handle. The first Down highlights
    // "dec", the second "inc", which is child 1.
    QTest::keyClick(Menu()->windowHandle(), Qt::Key_Down);
    QTest::keyClick(Menu()->windowHandle(), Qt::Key_Down);
    EXPECT_TRUE(menu->child(1)->state().focused);
    EXPECT_FALSE(menu->child(0)->state().focused);
    // Return puts the highlighted opcode into the cell the menu was opened from and closes the
    // menu, which then leaves the window's children.
    QTest::keyClick(Menu()->windowHandle(), Qt::Key_Return);
    EXPECT_EQ(Cell(InstructionCell(4))->text(), "inc");
    EXPECT_EQ(MenuAmongChildren(), -1);
}
