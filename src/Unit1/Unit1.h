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
#include <vector>

namespace zindel {

class GridScrolling;
class WindowAccessibility;

// The main window. Its cells are the program store and its count buttons' captions are the
// registers: the window is the machine's view, and the machine keeps no copy of either.
// Failures that leave its handlers go to the report it is given.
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

    // Enters a handler through the failure boundary. One that arrives while a tick handles
    // pending events runs right after the tick: a dialog or report box that it opens must not
    // hold the run timer, which does not fire while its own handler runs.
    void Dispatch(std::function<void()> handler);

    // Cell 1 to kCells, register 1 to kRegisters.
    TEdit& Cell(int cell) const { return *ProgramCells[static_cast<std::size_t>(cell - 1)]; }
    QPushButton& CountButton(int reg) const {
        return *RegisterCountButtons[static_cast<std::size_t>(reg - 1)];
    }
    Treg& Box(int reg) const { return *RegisterBoxes[static_cast<std::size_t>(reg - 1)]; }

    // The controls, by their design names.
    Ui::TForm1 ui;
    std::array<Treg*, kRegisters> RegisterBoxes{};
    std::array<QPushButton*, kRegisters> RegisterNumberButtons{};
    std::array<QPushButton*, kRegisters> RegisterCountButtons{};
    std::array<TEdit*, kCells> ProgramCells{};
    QTimer Timer1;
    QMenu PopupMenu1;
    // The help panel is made when first shown: a multi-line text field takes longer to make
    // than the rest of the window, and many lessons never open it.
    TMemo& Memo1();

    // The file dialogs are made when first shown: they are heavy, and many lessons open none.
    QFileDialog& SaveDialog1();
    QFileDialog& OpenDialog1();
    QString SaveFileName; // the names last confirmed in each dialog
    QString OpenFileName;
    TEdit* PopupComponent = nullptr; // the instruction cell that opened the menu last

    Machine machine{*this};
    RunControl run;
    std::array<QPoint, 4> PointerHome{}; // Shape1, Shape2, Shape3, Shape4
    MatchGeometry Match{};

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The steps of the creation handler.
    void FormCreate();
    void CreateRegisterBoxes(const Layout& layout);
    void CreateRegisterButtons(const Layout& layout);
    int CreateGrid(const Layout& layout); // gives the grid's right edge
    void ShiftPointer(int gridRight);
    void SetFocusOrder();

    void PaintNewBox(Treg& box);
    void PaintEmptyBox(Treg& box);
    void PaintMatch(int reg, std::int32_t k, QColor stick, QColor head);
    void FitScrollRange();
    void FitFrameToScreen();
    bool ExecuteDialog(QFileDialog& dialog, QString& fileName);
    template <class Handler> auto Handle(Handler handler);
    void TimerTick(); // a failure of its step is reported right after the tick, too

    FailureReport& report_;
    std::unique_ptr<QFileDialog> saveDialog_;
    std::unique_ptr<QFileDialog> openDialog_;
    TMemo* memo_ = nullptr;
    QWidget* content_ = nullptr;
    GridScrolling* gridScrolling_ = nullptr;
    WindowAccessibility* accessibility_ = nullptr; // once the controls exist
    QSize screen_;                                 // as read when the window was made
    bool frameFitted_ = false;
    bool tickHandlingEvents_ = false;
    std::vector<std::function<void()>> afterTick_;
};

// The main window, valid from the start of its construction to the end of the program.
extern TForm1* Form1;

} // namespace zindel
