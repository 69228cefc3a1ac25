// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unit1.h"

#include "Accessibility.h"
#include "Dialogs.h"
#include "GridScrolling.h"
#include "HandlerGate.h"
#include "ProgramFile.h"
#include "TextCrossing.h"
#include "Wording.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFile>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>

namespace zindel {

namespace {

// The bytes by which the system names a file.
std::string FileNameBytes(const QString& name) {
    return QFile::encodeName(name).toStdString();
}

// A file dialog as the commands use it: no extension added, no question before replacing a
// file, any name accepted.
std::unique_ptr<QFileDialog> MakeFileDialog(QFileDialog::AcceptMode mode, const QString& filter) {
    auto dialog = std::make_unique<QFileDialog>();
    dialog->setNameFilter(filter);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // The filter shows its description alone, as the classic dialogs do.
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setWindowModality(Qt::ApplicationModal);
    return dialog;
}

} // namespace

// A handler entered through the gate.
template <class Handler> auto TForm1::Handle(Handler handler) {
    return [this, handler] { Dispatch([this, handler] { (this->*handler)(); }); };
}

void TForm1::Dispatch(std::function<void()> handler) {
    gate_->Dispatch(std::move(handler));
}

void TForm1::Tick() {
    gate_->Tick([this] { RunTimerTicked(); });
}

TForm1::TForm1(FailureReport& report, QWidget* parent)
    : QScrollArea(parent), runTimer_(this), opcodeMenu_(this),
      gate_(new HandlerGate(report, run_, this)) {
    runTimer_.setObjectName(QStringLiteral("RunTimer"));
    opcodeMenu_.setObjectName(QStringLiteral("OpcodeMenu"));

    // The window's font: a line height of 16 pixels, so a text field is 24 high.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(14);
    setFont(font);

    content_ = new QWidget(this);
    ui.setupUi(content_);
    setWidget(content_);
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Der Zindel-Computer (Simulator des Zindel-Teams)"));
    viewport()->setBackgroundRole(QPalette::Button);

    ui.ProgramArea->setFocusPolicy(Qt::NoFocus);
    ui.ProgramArea->viewport()->setBackgroundRole(QPalette::Button);
    gridScrolling_ = new GridScrolling(ui.ProgramArea, this);
    ui.ProgramArea->verticalScrollBar()->setSingleStep(8);
    ui.ProgramArea->verticalScrollBar()->setTracking(false);

    for (const std::string_view word : kOpcodeMenuWords) {
        const QString name = Words(word);
        QAction* item = opcodeMenu_.addAction(name);
        item->setObjectName(QStringLiteral("Opcode") + name.left(1).toUpper() + name.mid(1));
    }
    connect(&opcodeMenu_, &QMenu::triggered, this,
            [this](QAction* item) { Dispatch([this, item] { OpcodeChosen(item); }); });

    machine_.AddObserver(*this);
    InstallAccessibleInterfaces();
    Dispatch([this] { BuildMachineArea(); });
    accessibility_ =
        new WindowAccessibility(machine_, run_,
                                {boxes_, numberButtons_, countButtons_, cells_, &opcodeMenu_,
                                 ui.SpeedBar, ui.ProgramArea->verticalScrollBar()},
                                *this);
    machine_.AddObserver(*accessibility_);

    connect(ui.SaveButton, &QPushButton::clicked, this, Handle(&TForm1::SaveClicked));
    connect(ui.LoadButton, &QPushButton::clicked, this, Handle(&TForm1::LoadClicked));
    connect(ui.StepButton, &QPushButton::clicked, this, Handle(&TForm1::StepClicked));
    connect(ui.StartStopButton, &QPushButton::clicked, this, Handle(&TForm1::StartStopClicked));
    connect(ui.ResetButton, &QPushButton::clicked, this, Handle(&TForm1::ResetClicked));
    connect(ui.HelpButton, &QPushButton::clicked, this, Handle(&TForm1::HelpClicked));
    connect(ui.SpeedBar, &QScrollBar::valueChanged, this, Handle(&TForm1::SpeedChanged));

    // Ticks keep time precisely and never queue up behind a slow step.
    runTimer_.setTimerType(Qt::PreciseTimer);
    runTimer_.setInterval(RunControl::kFirstInterval);
    connect(&runTimer_, &QTimer::timeout, this, &TForm1::Tick);
    runTimer_.start();
}

// Sizes the window to the screen and lays out the machine area in proportion to it, once.
void TForm1::BuildMachineArea() {
    screen_ = QGuiApplication::primaryScreen()->size();
    resize(screen_);
    move(0, 0);

    const Layout layout = ComputeLayout(screen_.width(), screen_.height());
    const auto place = [](QWidget* w, const Layout::Rect& r) {
        w->setGeometry(r.left, r.top, r.width, r.height);
    };
    place(ui.BoxPanel, layout.boxPanel);
    place(ui.NumberPanel, layout.numberPanel);
    place(ui.CountPanel, layout.countPanel);

    pointerHome_ = {ui.PointerEllipse->pos(), ui.PointerBar->pos(), ui.PointerPost->pos(),
                    ui.PointerSquare->pos()};
    CreateRegisterBoxes(layout);
    CreateRegisterButtons(layout);
    const int x = CreateGrid(layout);
    ui.ProgramArea->resize(x + ui.PointerEllipse->width() + ui.PointerSquare->width() + 25,
                           layout.boxPanel.height);
    ShiftPointer(x);

    match_ = ComputeMatchGeometry(Box(1).height());
    ui.UnusedButton->hide();

    SetFocusOrder();
    FitScrollRange();
}

// Each box gets its picture as soon as it stands in its place, before the next is made. New
// boxes are alike (one width and row height for all), so the first picture is painted and the
// others share it until their first match: seven fewer pictures painted and touched at
// start-up.
void TForm1::CreateRegisterBoxes(const Layout& layout) {
    for (int reg = 1; reg <= kRegisters; ++reg) {
        auto* box = new Treg(reg, ui.BoxPanel);
        box->setObjectName(QStringLiteral("RegisterBox%1").arg(reg));
        box->setGeometry(layout.boxLeft, layout.rowTops[reg - 1], layout.boxWidth,
                         layout.rowHeight);
        box->show();
        boxes_[reg - 1] = box;
        box->SetPicture(reg == 1 ? NewBoxPicture(box->width(), box->height(),
                                                 palette().color(QPalette::Button).rgb())
                                 : Box(1).Picture());
    }
}

void TForm1::CreateRegisterButtons(const Layout& layout) {
    for (int reg = 1; reg <= kRegisters; ++reg) {
        auto* button = new QPushButton(QString::number(reg), ui.NumberPanel);
        button->setObjectName(QStringLiteral("RegisterNumberButton%1").arg(reg));
        button->setGeometry(layout.numberLeft, layout.rowTops[reg - 1], layout.numberWidth,
                            layout.rowHeight);
        button->setAutoDefault(false);
        button->show();
        numberButtons_[reg - 1] = button;
    }
    for (int reg = 1; reg <= kRegisters; ++reg) {
        auto* button = new QPushButton(QString::number(machine_.Register(reg)), ui.CountPanel);
        button->setObjectName(QStringLiteral("RegisterCountButton%1").arg(reg));
        button->setGeometry(layout.countLeft, layout.rowTops[reg - 1], layout.countWidth,
                            layout.rowHeight);
        button->setAutoDefault(false);
        // Blue, with a light caption that stays readable on it.
        QPalette palette = button->palette();
        palette.setColor(QPalette::Button, QColor(0, 0, 255));
        palette.setColor(QPalette::ButtonText, Qt::white);
        button->setPalette(palette);
        button->show();
        connect(button, &QPushButton::clicked, this,
                [this, reg] { Dispatch([this, reg] { CountButtonClicked(reg); }); });
        countButtons_[reg - 1] = button;
    }
}

int TForm1::CreateGrid(const Layout& layout) {
    ui.ProgramArea->move(layout.gridLeft, layout.gridTop);
    QWidget* grid = ui.ProgramArea->widget();
    for (int row = 1; row <= kRows; ++row) {
        auto* instruction = new TEdit(grid);
        auto* operand = new TEdit(grid);
        auto* rowNumber = new TEdit(grid);
        // A cell is as high as the platform makes a text field in the window's font.
        const auto placeCell = [row](TEdit* cell, int left, int width) {
            const int h = cell->sizeHint().height();
            cell->setGeometry(left, (row - 1) * h, width, h);
        };
        placeCell(instruction, 0, layout.instructionWidth);
        placeCell(operand, instruction->x() + instruction->width(), layout.operandWidth);
        placeCell(rowNumber, operand->x() + operand->width(), layout.rowNumberWidth);
        for (TEdit* cell : {instruction, operand, rowNumber}) {
            gridScrolling_->Watch(cell);
            cell->show();
        }
        instruction->SetHasPopupMenu(true);
        connect(instruction, &TEdit::popupRequested, this, [this, instruction](QPoint at) {
            menuCell_ = instruction;
            opcodeMenu_.popup(at);
        });
        rowNumber->setEnabled(false);
        for (const auto& [cell, edit] :
             {std::pair{InstructionCell(row), instruction}, std::pair{OperandCell(row), operand},
              std::pair{RowNumberCell(row), rowNumber}}) {
            edit->setObjectName(QStringLiteral("ProgramCell%1").arg(cell));
            cells_[static_cast<std::size_t>(cell - 1)] = edit;
            if (!machine_.Cell(cell).empty())
                edit->SetText(ToQString(machine_.Cell(cell)));
            // What is typed, pasted or undone goes to the machine at once, through the gate
            // like every handler; the cell keeps it as typed.
            connect(edit, &TEdit::cellTextChanged, this, [this, cell = cell](const QString& text) {
                if (cell == syncingCell_)
                    return; // the machine's own text, shown
                Dispatch([this, cell, bytes = ToCp1252(text)]() mutable {
                    const QScopedValueRollback syncing(syncingCell_, cell);
                    machine_.SetCell(cell, std::move(bytes));
                });
            });
        }
    }
    const TEdit& lastColumn = Cell(RowNumberCell(1));
    return lastColumn.x() + lastColumn.width();
}

// The pointer stands right of the grid; its saved places move with it.
void TForm1::ShiftPointer(int gridRight) {
    if (gridRight <= pointerHome_[0].x())
        return;
    const int d = gridRight - pointerHome_[0].x();
    PlacePointer(d, 1);
    for (QPoint& home : pointerHome_)
        home.rx() += d;
}

// Focus follows the register buttons, the commands, then the grid row by row.
void TForm1::SetFocusOrder() {
    QWidgetList order(numberButtons_.begin(), numberButtons_.end());
    order.append(QWidgetList(countButtons_.begin(), countButtons_.end()));
    order << ui.SaveButton << ui.LoadButton << ui.StepButton << ui.StartStopButton << ui.ResetButton
          << ui.HelpButton << ui.SpeedBar;
    for (int row = 1; row <= kRows; ++row)
        order << &Cell(InstructionCell(row)) << &Cell(OperandCell(row));
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void TForm1::FitScrollRange() {
    QWidget* grid = ui.ProgramArea->widget();
    const QRect cells = grid->childrenRect() | QRect(0, 0, 1, 1);
    grid->resize(cells.right() + 1, cells.bottom() + 1);
    const QRect controls = content_->childrenRect() | QRect(0, 0, 1, 1);
    content_->resize(controls.right() + 1, controls.bottom() + 1);
}

// Outer size is what covers the screen; a window manager's frame is known only once shown.
void TForm1::FitFrameToScreen() {
    if (frameFitted_)
        return;
    const QRect frame = frameGeometry();
    if (frame.size() == size())
        return;
    frameFitted_ = true;
    resize(screen_.width() - (frame.width() - width()),
           screen_.height() - (frame.height() - height()));
    move(0, 0);
}

bool TForm1::event(QEvent* event) {
    if (event->type() == QEvent::Show || event->type() == QEvent::Move)
        FitFrameToScreen();
    return QScrollArea::event(event);
}

// The window scrolls by its bars; a key that no control used scrolls nothing.
void TForm1::keyPressEvent(QKeyEvent* event) {
    QWidget::keyPressEvent(event);
}

void TForm1::CellChanged(int cell) {
    if (cell == syncingCell_)
        return; // the cell's own text, taken
    TEdit& edit = Cell(cell);
    const QString text = ToQString(machine_.Cell(cell));
    if (edit.Text() != text) {
        const QScopedValueRollback syncing(syncingCell_, cell);
        edit.SetText(text);
    }
}

void TForm1::RegisterChanged(int reg, std::int32_t from, std::int32_t to, Cause cause) {
    const auto showCount = [&] { CountButton(reg).setText(QString::number(to)); };
    switch (cause) {
    case Cause::Step:
        // The box shows the match before the caption changes; a match drawn is on the screen
        // at once, one painted out at the next repaint.
        if (to > from) {
            PaintMatch(Box(reg).Picture(), match_, to);
            Box(reg).repaint();
        } else {
            PaintOutMatch(Box(reg).Picture(), match_, from);
            Box(reg).update();
        }
        showCount();
        break;
    case Cause::CountButton:
        showCount();
        PaintMatch(Box(reg).Picture(), match_, to);
        Box(reg).repaint();
        break;
    case Cause::Reset:
        PaintEmptyBox(Box(reg).Picture());
        Box(reg).update();
        showCount();
        break;
    }
}

void TForm1::PointerMoved(int row) {
    PlacePointer(0, row);
}

void TForm1::PlacePointer(int offset, int row) {
    TShape* const shapes[] = {ui.PointerEllipse, ui.PointerBar, ui.PointerPost, ui.PointerSquare};
    for (int i = 0; i < 4; ++i) {
        const int top = Cell(InstructionCell(row)).y() + (i == 3 ? 8 : 5);
        shapes[i]->move(pointerHome_[i].x() + offset, top);
    }
}

TMemo& TForm1::HelpPanel() {
    if (!helpPanel_) {
        helpPanel_ = new TMemo(content_);
        helpPanel_->setObjectName(QStringLiteral("HelpPanel"));
        helpPanel_->hide();
        helpPanel_->setGeometry(264, 96, 529, 289);
        helpPanel_->setFrameStyle(QFrame::Box | QFrame::Plain);
        helpPanel_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        helpPanel_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        helpPanel_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        helpPanel_->setTabChangesFocus(true);
        helpPanel_->setPlainText(Words(kHelpText));
        accessibility_->NameHelpPanel(*helpPanel_);
        // Its place in the design order: above the commands before it, below those after it.
        helpPanel_->stackUnder(ui.HelpButton);
        QWidget::setTabOrder(ui.ResetButton, helpPanel_);
        QWidget::setTabOrder(helpPanel_, ui.HelpButton);
    }
    return *helpPanel_;
}

void TForm1::CountButtonClicked(int reg) {
    machine_.AddMatch(reg);
}

QFileDialog& TForm1::SaveDialog() {
    if (!saveDialog_)
        saveDialog_ = MakeFileDialog(QFileDialog::AcceptSave, QStringLiteral("Zindel (*.zdl)"));
    return *saveDialog_;
}

QFileDialog& TForm1::OpenDialog() {
    if (!openDialog_)
        openDialog_ =
            MakeFileDialog(QFileDialog::AcceptOpen, QStringLiteral("Zindel Format (*.zdl)"));
    return *openDialog_;
}

bool TForm1::ExecuteDialog(QFileDialog& dialog, QString& fileName) {
    // The dialog offers the name last confirmed in it; a cancelled dialog keeps that name.
    dialog.selectFile(fileName);
    const int result = ExecModal(dialog);
    // The name field's completion list can outlive the dialog on the screen.
    for (QCompleter* completer : dialog.findChildren<QCompleter*>())
        completer->popup()->hide();
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    fileName = dialog.selectedFiles().front();
    return true;
}

void TForm1::SaveClicked() {
    if (ExecuteDialog(SaveDialog(), saveFileName_))
        SaveFile(saveFileName_);
}

void TForm1::SaveFile(const QString& fileName) {
    SaveProgram(FileNameBytes(fileName), [this](int cell) { return machine_.Cell(cell); });
}

void TForm1::LoadClicked() {
    if (ExecuteDialog(OpenDialog(), openFileName_))
        LoadFile(openFileName_);
}

void TForm1::LoadFile(const QString& fileName) {
    LoadProgram(FileNameBytes(fileName),
                [this](int cell, std::string text) { machine_.SetCell(cell, std::move(text)); });
}

void TForm1::StepClicked() {
    machine_.Step();
}

void TForm1::StartStopClicked() {
    ui.StartStopButton->setText(run_.Running() ? QStringLiteral("Start") : QStringLiteral("Stopp"));
    run_.Toggle();
}

void TForm1::ResetClicked() {
    machine_.Reset();
}

void TForm1::HelpClicked() {
    if (!helpPanel_ || helpPanel_->isHidden()) {
        ui.HelpButton->setText(QStringLiteral("helpaus"));
        HelpPanel().show();
        helpPanel_->raise();
    } else {
        ui.HelpButton->setText(QStringLiteral("help"));
        helpPanel_->hide();
    }
    FitScrollRange();
}

void TForm1::RunTimerTicked() {
    if (run_.StepDue())
        machine_.Step();
    gate_->LetPendingEventsThrough();
}

void TForm1::SpeedChanged() {
    // Setting the interval restarts the timer, so an unchanged one is left alone.
    if (runTimer_.interval() != ui.SpeedBar->value())
        runTimer_.setInterval(ui.SpeedBar->value());
}

void TForm1::OpcodeChosen(QAction* item) {
    if (menuCell_)
        menuCell_->SetText(item->text());
}

} // namespace zindel
