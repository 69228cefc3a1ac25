#pragma once

#include "Report.h"
#include "Unit1.h"

#include <QApplication>
#include <QMessageBox>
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

// A fresh main window for each test, shown on the offscreen screen.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        zindel::ApplicationTitle() = QStringLiteral("Zindel -Computer");
        zindel::ReportGate() = zindel::RunGate{}; // no pause left over from an earlier test
        form = std::make_unique<zindel::TForm1>();
        form->show();
        QApplication::processEvents();
    }
    void TearDown() override { form.reset(); }

    zindel::TForm1& F() { return *form; }
    // One tick as the timer delivers it, its failures reported; the real timer stays out of
    // the way.
    void Tick() {
        form->Timer1.stop();
        zindel::Guarded([this] { form->Timer1Timer(); });
    }
    zindel::Treg* Box(int reg) { return form->RegisterBoxes[reg - 1]; }
    zindel::TEdit* Cell(int cell) { return form->ProgramCells[cell - 1]; }
    QPushButton* Count(int reg) { return form->RegisterCountButtons[reg - 1]; }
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
};

// Runs action; the first modal box it opens is read, whileOpen runs, and the box is closed
// through its "OK" button.
inline ShownBox CatchBox(const std::function<void()>& action,
                         const std::function<void()>& whileOpen = {}) {
    ShownBox seen;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || seen.shown)
            return;
        seen.shown = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton* b : box->buttons())
            seen.buttons << b->text().remove(QLatin1Char('&'));
        seen.modality = box->windowModality();
        if (whileOpen)
            whileOpen();
        box->button(QMessageBox::Ok)->click();
    });
    poll.start();
    action();
    poll.stop();
    return seen;
}
