// SPDX-License-Identifier: GPL-3.0-or-later
// The whole exercise by keyboard alone: every key goes to the window, and from there to the
// control that has the focus, as a pupil without a mouse works.
#include "TempDir.h"
#include "WindowFixture.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

using namespace zindel;

namespace {

class KeyboardTest : public WindowTest {
protected:
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(F().windowHandle(), key, modifiers);
    }
    static void Type(QWindow* window, const QString& text) {
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
    }
    // Tab until target has the focus; gives whether it got it within one round.
    bool TabTo(QWidget* target) {
        for (int i = 0; i < 100 && QApplication::focusWidget() != target; ++i)
            Key(Qt::Key_Tab);
        return QApplication::focusWidget() == target;
    }
    // The file dialog that opens next is answered as a pupil does: the name typed into the
    // field that has the dialog's focus, and Return.
    void AnswerByKeys(const QString& fileName) {
        AnswerNext<QFileDialog>([fileName](QFileDialog& dialog) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
            QWidget* field = QApplication::focusWidget();
            if (!field || field->window() != &dialog || !qobject_cast<QLineEdit*>(field)) {
                ADD_FAILURE() << "the dialog's focus is not in its name field but in "
                              << (field ? field->metaObject()->className() : "nothing") << " "
                              << (field ? field->objectName().toStdString() : "");
                dialog.reject();
                return;
            }
            Type(dialog.windowHandle(), fileName);
            QTest::keyClick(dialog.windowHandle(), Qt::Key_Return);
            if (dialog.isVisible()) // the first Return may close the name's completion list
                QTest::keyClick(dialog.windowHandle(), Qt::Key_Return);
        });
    }
    // A closed dialog gives the window back its focus, as a window manager does; the offscreen
    // platform has none.
    void BackFromDialog() {
        F().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&F()));
    }
    QWidget* Named(const char* name) { return F().findChild<QWidget*>(name); }
    QString Text(int cell) { return Cell(cell)->text(); }
};

} // namespace

TEST_F(KeyboardTest, TheWholeExerciseWithoutAMouse) {
    TempDir folder;
    const QString file = QString::fromStdString(folder / "prog.zdl");

    // A program typed into the grid: row 1 "inc 1", row 2 "jmp 1".
    ASSERT_TRUE(TabTo(Cell(InstructionCell(1))));
    Key(Qt::Key_A, Qt::ControlModifier);
    Type(F().windowHandle(), "inc");
    Key(Qt::Key_Tab);
    Type(F().windowHandle(), "1");
    Key(Qt::Key_Tab);
    Type(F().windowHandle(), "jmp");
    Key(Qt::Key_Tab);
    Type(F().windowHandle(), "1");
    EXPECT_EQ((QStringList{Text(InstructionCell(1)), Text(OperandCell(1)), Text(InstructionCell(2)),
                           Text(OperandCell(2))}),
              (QStringList{"inc", "1", "jmp", "1"}));

    // Register 2 set to 3 with its count button.
    ASSERT_TRUE(TabTo(Count(2)));
    for (int i = 0; i < 3; ++i)
        Key(Qt::Key_Space);
    EXPECT_EQ(Count(2)->text(), "3");

    // A single step puts a match into register 1.
    ASSERT_TRUE(TabTo(Named("StepButton")));
    Key(Qt::Key_Space);
    EXPECT_EQ(Count(1)->text(), "1");

    // Start, a slower run, Stop.
    ASSERT_TRUE(TabTo(Named("StartStopButton")));
    Key(Qt::Key_Space);
    EXPECT_TRUE(F().Running());
    Tick();
    Tick();
    EXPECT_EQ(Count(1)->text(), "2");
    ASSERT_TRUE(TabTo(Named("SpeedBar")));
    Key(Qt::Key_Right);
    Key(Qt::Key_Right);
    EXPECT_EQ(Timer()->interval(), 140);
    Key(Qt::Key_End);
    EXPECT_EQ(Timer()->interval(), 1000);
    Key(Qt::Key_Tab, Qt::ShiftModifier);
    Key(Qt::Key_Tab, Qt::ShiftModifier);
    Key(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), Named("StartStopButton"));
    Key(Qt::Key_Space);
    EXPECT_FALSE(F().Running());
    EXPECT_EQ(static_cast<QPushButton*>(Named("StartStopButton"))->text(), "Start");

    // Saved under a typed name.
    ASSERT_TRUE(TabTo(Named("SaveButton")));
    AnswerByKeys(file);
    Key(Qt::Key_Space);
    EXPECT_EQ(DropDialogAnswers(), 0) << "no save dialog";
    EXPECT_TRUE(TempDir::Read(file.toStdString()).starts_with("inc\r\n1\r\n"));
    BackFromDialog();
    EXPECT_EQ(QApplication::focusWidget(), Named("SaveButton"));

    // Row 1 changed, and loaded back.
    ASSERT_TRUE(TabTo(Cell(InstructionCell(1))));
    Key(Qt::Key_A, Qt::ControlModifier);
    Type(F().windowHandle(), "dec");
    ASSERT_TRUE(TabTo(Named("LoadButton")));
    AnswerByKeys(file);
    Key(Qt::Key_Space);
    EXPECT_EQ(DropDialogAnswers(), 0) << "no open dialog";
    EXPECT_EQ(Text(InstructionCell(1)), "inc");
    BackFromDialog();
    EXPECT_EQ(QApplication::focusWidget(), Named("LoadButton"));

    // The opcode menu by the context-menu key, an item chosen with the arrows and Return.
    ASSERT_TRUE(TabTo(Cell(InstructionCell(3))));
    Key(Qt::Key_Menu);
    // The X11 platform makes this event of the key; the offscreen platform has no keyboard.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, {},
                              Cell(InstructionCell(3))->mapToGlobal(QPoint()));
    QApplication::sendEvent(QApplication::focusWidget(), &menuKey);
    ASSERT_TRUE(Menu()->isVisible());
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return})
        QTest::keyClick(Menu()->windowHandle(), key);
    EXPECT_EQ(Text(InstructionCell(3)), "isz");
    EXPECT_EQ(QApplication::focusWidget(), Cell(InstructionCell(3)));
}
