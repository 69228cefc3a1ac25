// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Dialogs.h"
#include "TApplication.h"
#include "Unit1.h"

#include <QApplication>
#include <QMessageBox>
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
        form->Timer1.stop();
        zindel::Guarded(App(), form->run, [this] { form->Timer1Timer(); });
    }
    zindel::Treg* Box(int reg) { return &form->Box(reg); }
    zindel::TEdit* Cell(int cell) { return &form->Cell(cell); }
    QPushButton* Count(int reg) { return &form->CountButton(reg); }
    void SetRow(int row, const QString& instruction, const QString& operand) {
        Cell(zindel::InstructionCell(row))->setText(instruction);
        Cell(zindel::OperandCell(row))->setText(operand);
    }
    QRgb Pixel(int reg, int x, int y) { return Box(reg)->Picture().pixel(x, y) & 0xFFFFFF; }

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
