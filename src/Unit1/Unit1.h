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

// The main window. Its cells are the program store and its count buttons' captions are the
// registers: the window is the machine's view, and the machine keeps no copy of either.
// Failures that leave its handlers go to the report it is given.
//
// Its controls carry their design names as object names; the ones it makes are named after
// their tables and number: "RegisterBox3", "RegisterNumberButton3", "RegisterCountButton3",
// "ProgramCell35".
class TForm1 : public QScrollArea, public MachineView {
    Q_OBJECT

public:
    explicit TForm1(FailureReport& report, QWidget* parent = nullptr);

    // The machine's view.
    std::string CellText(int cell) const override;
    std::string RegisterText(int reg) const override;
    void SetRegisterText(int reg, const std::string& text) override;
    void MovePointer(int offset, int row) override;
    void DrawMatch(int reg, std::int32_t k) override;
    void EraseMatch(int reg, std::int32_t k) override;

    // The program to and from a file, as "Speichern" and "Laden" do once a name is confirmed.
    void SaveFile(const QString& fileName);
    void LoadFile(const QString& fileName);

    // Event handlers.
    void Button1Click(QObject* Sender);
    void Button2Click();
    void loadClick();
    void Button3Click();
    void Button4Click();
    void Button6Click();
    void Button7Click();
    void Timer1Timer();
    void ScrollBar1Change();
    void jmp1Click(QAction* item);

    // Enters a handler through the window's gate (HandlerGate), as every control does.
    void Dispatch(std::function<void()> handler);
    // What the run timer does at each tick, through the gate.
    void TimerTick();

    // The help panel is made when first shown: a multi-line text field takes longer to make
    // than the rest of the window, and many lessons never open it.
    TMemo& Memo1();
    // The file dialogs are made when first shown: they are heavy, and many lessons open none.
    QFileDialog& SaveDialog1();
    QFileDialog& OpenDialog1();

    // The machine's state and what the window worked out when it was made.
    std::int32_t ProgramCounter() const { return machine_.ProgramCounter; }
    bool Running() const { return run_.Running(); }
    const std::array<QPoint, 4>& PointerHome() const { return pointerHome_; } // Shape1 to 4
    const MatchGeometry& Match() const { return match_; }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class WindowAccessibility;

    // Cell 1 to kCells, register 1 to kRegisters.
    TEdit& Cell(int cell) const { return *ProgramCells[static_cast<std::size_t>(cell - 1)]; }
    QPushButton& CountButton(int reg) const {
        return *RegisterCountButtons[static_cast<std::size_t>(reg - 1)];
    }
    Treg& Box(int reg) const { return *RegisterBoxes[static_cast<std::size_t>(reg - 1)]; }

    // The steps of the creation handler.
    void FormCreate();
    void CreateRegisterBoxes(const Layout& layout);
    void CreateRegisterButtons(const Layout& layout);
    int CreateGrid(const Layout& layout); // gives the grid's right edge
    void ShiftPointer(int gridRight);
    void SetFocusOrder();

    void FitScrollRange();
    void FitFrameToScreen();
    bool ExecuteDialog(QFileDialog& dialog, QString& fileName);
    template <class Handler> auto Handle(Handler handler);

    // The controls, by their design names.
    Ui::TForm1 ui;
    std::array<Treg*, kRegisters> RegisterBoxes{};
    std::array<QPushButton*, kRegisters> RegisterNumberButtons{};
    std::array<QPushButton*, kRegisters> RegisterCountButtons{};
    std::array<TEdit*, kCells> ProgramCells{};
    QTimer Timer1;
    QMenu PopupMenu1;
    TEdit* PopupComponent = nullptr; // the instruction cell that opened the menu last
    QString SaveFileName;            // the names last confirmed in each dialog
    QString OpenFileName;

    FailureReport& report_;
    Machine machine_{*this};
    RunControl run_;
    HandlerGate* gate_;
    std::array<QPoint, 4> pointerHome_{};
    MatchGeometry match_{};
    std::unique_ptr<QFileDialog> saveDialog_;
    std::unique_ptr<QFileDialog> openDialog_;
    TMemo* memo_ = nullptr;
    QWidget* content_ = nullptr;
    GridScrolling* gridScrolling_ = nullptr;
    WindowAccessibility* accessibility_ = nullptr; // once the controls exist
    QSize screen_;                                 // as read when the window was made
    bool frameFitted_ = false;
};

// The main window, valid from the start of its construction to the end of the program.
extern TForm1* Form1;

} // namespace zindel
