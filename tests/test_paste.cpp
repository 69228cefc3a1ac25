// SPDX-License-Identifier: GPL-3.0-or-later
// Pasting into every text control of the window while the X clipboard is empty, as it is
// after a login: on the real X11 platform, where the clipboard belongs to the X server.
#include "WindowFixture.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QTest>

using namespace zindel;

namespace {

class PasteTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        // Without a window manager a window becomes active only when it asks.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&F()));
        F().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&F()));
        QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
        QGuiApplication::clipboard()->clear(QClipboard::Selection);
        QApplication::processEvents();
    }

    // Every way of pasting: the two key combinations and the middle button.
    static void PasteInto(QWidget* field) {
        field->setFocus();
        QApplication::processEvents();
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
        QTest::mouseClick(field, Qt::MiddleButton, {}, QPoint(8, 8));
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(PasteTest, HelpPanelTakesNothingFromAnEmptyClipboard) {
    QTest::mouseClick(Button("HelpButton"), Qt::LeftButton);
    TMemo& memo = F().HelpPanel();
    ASSERT_TRUE(memo.isVisible());
    const QString before = memo.toPlainText();
    PasteInto(memo.viewport());
    QTest::keyClick(&memo, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(memo.toPlainText(), before);
}

TEST_F(PasteTest, CellsTakeNothingFromAnEmptyClipboard) {
    for (const int cell : {InstructionCell(1), OperandCell(2)}) {
        SCOPED_TRACE(cell);
        const QString before = Cell(cell)->text();
        PasteInto(Cell(cell));
        EXPECT_EQ(Cell(cell)->text(), before);
    }
}

TEST_F(PasteTest, TheDialogsNameFieldsTakeNothingFromAnEmptyClipboard) {
    for (QFileDialog* dialog : {&F().SaveDialog(), &F().OpenDialog()}) {
        SCOPED_TRACE(dialog->nameFilters().join(' ').toStdString());
        dialog->open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("prog"));
        PasteInto(name);
        EXPECT_EQ(name->text(), "prog");
        dialog->reject();
    }
}
