// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Failures.h"
#include "Layout.h"
#include "Machine.h"
#include "RunControl.h"
#include "TEdit.h"
#include "TMemo.h"
#include "Treg.h"
#include "ui_Unit1.h"

#include <QFileDialog>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

namespace zindel {

class GridScrolling;
class HandlerGate;
class WindowAccessibility;

// The main window: a front end of the machine, which owns the program and the registers. A
// cell edit hands its text to the machine; the captions, the box pictures and the pointer
// follow what the machine reports. Failures that leave its handlers go to the report it is
// given.
//
// Its controls are named for what they do ("StepButton", "SpeedBar", "ProgramArea"); the ones
// it makes are named after their kind and number: "RegisterBox3", "RegisterNumberButton3",
// "RegisterCountButton3", "ProgramCell35" (cells numbered column by column).
class TForm1 : public QScrollArea, private MachineObserver {
    Q_OBJECT

public:
    explicit TForm1(FailureReport& report, QWidget* parent = nullptr);

    const zindel::Machine& Machine() const { return machine_; }
    std::int32_t ProgramCounter() const { return machine_.ProgramCounter(); }
    bool Running() const { return run_.Running(); }

    // The program to and from a file, as "Speichern" and "Laden" do once a name is confirmed.
    void SaveFile(const QString& fileName);
    void LoadFile(const QString& fileName);

    // Enters a handler through the window's gate (HandlerGate), as every control does.
    void Dispatch(std::function<void()> handler);
    // What the run timer does at each tick, through the gate.
    void Tick();

    // The help panel is made when first shown: a multi-line text field takes longer to make
    // than the rest of the window, and many lessons never open it.
    TMemo& HelpPanel();
    // The file dialogs are made when first shown: they are heavy, and many lessons open none.
    QFileDialog& SaveDialog();
    QFileDialog& OpenDialog();

    // What the window worked out when it was made: the pointer's figures' lefts and tops in
    // the order ellipse, horizontal bar, vertical bar, square, and the shape of a match.
    const std::array<QPoint, 4>& PointerHome() const { return pointerHome_; }
    const MatchGeometry& MatchShape() const { return match_; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // What the machine reports.
    void CellChanged(int cell) override;
    void RegisterChanged(int reg, std::int32_t from, std::int32_t to, Cause cause) override;
    void PointerMoved(int row) override;

    // The handlers of the controls.
    void CountButtonClicked(int reg);
    void SaveClicked();
    void LoadClicked();
    void StepClicked();
    void StartStopClicked();
    void ResetClicked();
    void HelpClicked();
    void RunTimerTicked();
    void SpeedChanged();
    void OpcodeChosen(QAction* item);

    // Cell 1 to kCells, register 1 to kRegisters.
    TEdit& Cell(int cell) const { return *cells_[static_cast<std::size_t>(cell - 1)]; }
    QPushButton& CountButton(int reg) const {
        return *countButtons_[static_cast<std::size_t>(reg - 1)];
    }
    Treg& Box(int reg) const { return *boxes_[static_cast<std::size_t>(reg - 1)]; }

    // The steps of making the window.
    void BuildMachineArea();
    void CreateRegisterBoxes(const Layout& layout);
    void CreateRegisterButtons(const Layout& layout);
    int CreateGrid(const Layout& layout); // gives the grid's right edge
    void ShiftPointer(int gridRight);
    void SetFocusOrder();

    void PlacePointer(int offset, int row);
    void FitScrollRange();
    void FitFrameToScreen();
    bool ExecuteDialog(QFileDialog& dialog, QString& fileName);
    template <class Handler> auto Handle(Handler handler);

    Ui::TForm1 ui;
    std::array<Treg*, kRegisters> boxes_{};
    std::array<QPushButton*, kRegisters> numberButtons_{};
    std::array<QPushButton*, kRegisters> countButtons_{};
    std::array<TEdit*, kCells> cells_{};
    QTimer runTimer_;
    QMenu opcodeMenu_;
    TEdit* menuCell_ = nullptr; // the instruction cell that opened the menu last
    int syncingCell_ = 0;       // the cell whose text passes between it and the machine
    QString saveFileName_;      // the names last confirmed in each dialog
    QString openFileName_;

    zindel::Machine machine_;
    RunControl run_;
    HandlerGate* gate_;
    std::array<QPoint, 4> pointerHome_{};
    MatchGeometry match_{};
    std::unique_ptr<QFileDialog> saveDialog_;
    std::unique_ptr<QFileDialog> openDialog_;
    TMemo* helpPanel_ = nullptr;
    QWidget* content_ = nullptr;
    GridScrolling* gridScrolling_ = nullptr;
    WindowAccessibility* accessibility_ = nullptr;
    QSize screen_; // as read when the window was made
    bool frameFitted_ = false;
};

} // namespace zindel
