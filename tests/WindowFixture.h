// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Dialogs.h"
#include "TApplication.h"
#include "Unit1.h"

#include <QApplication>
#include <QFrame>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// The application object of the test program, made once the toolkit runs.
zindel::TApplication& App();

// A fresh main window for each test, shown on the screen. A dialog that a test did not answer
// in advance fails the test and is closed, so that no test waits for it.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        App().SetTitle(QStringLiteral("Zindel -Computer"));
        zindel::AnswerUnexpectedDialogs([](QDialog& dialog) {
            ADD_FAILURE() << "a dialog no test answered: " << dialog.windowTitle().toStdString()
                          << ": "
                          << (qobject_cast<QMessageBox*>(&dialog)
                                  ? qobject_cast<QMessageBox*>(&dialog)->text().toStdString()
                                  : std::string());
            dialog.reject();
        });
        form = std::make_unique<zindel::TForm1>(App());
        form->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        form.reset();
        zindel::DropDialogAnswers();
        zindel::AnswerUnexpectedDialogs({});
    }

    zindel::TForm1& F() { return *form; }
    // A handler entered through the window's failure boundary.
    void Guard(const std::function<void()>& handler) { form->Dispatch(handler); }
    // One tick as the timer delivers it, its failure reported; the real timer stays out of the
    // way.
    void Tick() {
        Timer()->stop();
        form->Tick();
        QApplication::processEvents(); // what the tick held back, its failure among them
    }

    // The window's controls, found by their object names.
    template <class T = QWidget> T* Find(const QString& name) {
        T* found = form->findChild<T*>(name);
        if (!found)
            ADD_FAILURE() << "the window has no " << name.toStdString();
        return found;
    }
    QPushButton* Button(const char* name) { return Find<QPushButton>(QString::fromLatin1(name)); }
    QScrollBar* SpeedBar() { return Find<QScrollBar>(QStringLiteral("SpeedBar")); }
    QScrollArea* Grid() { return Find<QScrollArea>(QStringLiteral("ProgramArea")); }
    QFrame* BoxPanel() { return Find<QFrame>(QStringLiteral("BoxPanel")); }
    QFrame* NumberPanel() { return Find<QFrame>(QStringLiteral("NumberPanel")); }
    QFrame* CountPanel() { return Find<QFrame>(QStringLiteral("CountPanel")); }
    // The pointer's figures.
    QWidget* PointerEllipse() { return Find<QWidget>(QStringLiteral("PointerEllipse")); }
    QWidget* PointerBar() { return Find<QWidget>(QStringLiteral("PointerBar")); }
    QWidget* PointerPost() { return Find<QWidget>(QStringLiteral("PointerPost")); }
    QWidget* PointerSquare() { return Find<QWidget>(QStringLiteral("PointerSquare")); }
    QTimer* Timer() { return Find<QTimer>(QStringLiteral("RunTimer")); }
    QMenu* Menu() { return Find<QMenu>(QStringLiteral("OpcodeMenu")); }
    zindel::Treg* Box(int reg) {
        return Find<zindel::Treg>(QStringLiteral("RegisterBox%1").arg(reg));
    }
    zindel::TEdit* Cell(int cell) {
        return Find<zindel::TEdit>(QStringLiteral("ProgramCell%1").arg(cell));
    }
    QPushButton* Count(int reg) {
        return Find<QPushButton>(QStringLiteral("RegisterCountButton%1").arg(reg));
    }
    QPushButton* Number(int reg) {
        return Find<QPushButton>(QStringLiteral("RegisterNumberButton%1").arg(reg));
    }
    void SetRow(int row, const QString& instruction, const QString& operand) {
        Cell(zindel::InstructionCell(row))->setText(instruction);
        Cell(zindel::OperandCell(row))->setText(operand);
    }
    // Puts the counter on a row as a jump does: the counter's row jumps there once and then
    // holds its texts again. The pointer stands beside the counter's old row afterwards.
    void GoTo(int row) {
        const int from = form->ProgramCounter();
        zindel::TEdit* instruction = Cell(zindel::InstructionCell(from));
        zindel::TEdit* operand = Cell(zindel::OperandCell(from));
        const QString texts[] = {instruction->Text(), operand->Text()};
        instruction->SetText(QStringLiteral("jmp"));
        operand->SetText(QString::number(row));
        Button("StepButton")->click();
        instruction->SetText(texts[0]);
        operand->SetText(texts[1]);
        ASSERT_EQ(form->ProgramCounter(), row);
    }
    QRgb Pixel(int reg, int x, int y) { return Box(reg)->Image().pixel(x, y) & 0xFFFFFF; }

    std::unique_ptr<zindel::TForm1> form;
};

// What a report box showed, captured while it was open and then closed with its button.
struct ShownBox {
    bool shown = false;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    Qt::WindowModality modality = Qt::NonModal;
    Qt::TextFormat format = Qt::AutoText;
};

// Runs action; the first report box it opens is read, whileOpen runs, and the box is closed
// through its "OK" button.
inline ShownBox CatchBox(const std::function<void()>& action,
                         const std::function<void()>& whileOpen = {}) {
    ShownBox seen;
    zindel::AnswerNext<QMessageBox>([&](QMessageBox& box) {
        seen.shown = true;
        seen.title = box.windowTitle();
        seen.text = box.text();
        seen.icon = box.icon();
        for (QAbstractButton* b : box.buttons())
            seen.buttons << b->text().remove(QLatin1Char('&'));
        seen.modality = box.windowModality();
        seen.format = box.textFormat();
        if (whileOpen)
            whileOpen();
        box.button(QMessageBox::Ok)->click();
    });
    action();
    zindel::DropDialogAnswers();
    return seen;
}
