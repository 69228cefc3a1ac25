// SPDX-License-Identifier: GPL-3.0-or-later
#include "Unit1.h"

#include "Accessibility.h"
#include "Dialogs.h"
#include "GridScrolling.h"
#include "HandlerGate.h"
#include "ProgramFile.h"
#include "TextCrossing.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFile>
#include <QScreen>
#include <QScrollBar>

namespace zindel {

TForm1* Form1 = nullptr;

namespace {

const QColor kBlue(0, 0, 255);

// The help panel's text; the runs of blanks are part of it.
const QString kHelpText = QStringLiteral(
    "\n"
    "Die Befehle des Zindel Computers:\n"
    "\n"
    "   jmp XX :   Setze Programmzähler auf Befehl Nr. XX         (jmp=jump).\n"
    "               \n"
    "   dec YY:   Entferne Streichholz aus Register Nr. YY         (dcrementiere)\n"
    "                   und gehe zum nächsten Befehl.\n"
    "\n"
    "    inc YY:   Lege ein Streichholz in Register Nr. YY            (incrementiere)\n"
    "                  und gehe zum nächsten Befehl.\n"
    "\n"
    "    isz YY:   Prüfe Register YY .                           (is zero ?)\n"
    "                  Wenn es nicht leer ist, gehe zum nächsten Befehl,\n"
    "                  wenn  es leer ist, zum übernächsten.\n"
    "\n"
    "    stp:          Stop!");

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

void TForm1::TimerTick() {
    gate_->Tick([this] { Timer1Timer(); });
}

TForm1::TForm1(FailureReport& report, QWidget* parent)
    : QScrollArea(parent), Timer1(this), PopupMenu1(this), report_(report),
      gate_(new HandlerGate(report, run_, this)) {
    Form1 = this;
    Timer1.setObjectName(QStringLiteral("Timer1"));
    PopupMenu1.setObjectName(QStringLiteral("PopupMenu1"));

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

    ui.ScrollBox1->setFocusPolicy(Qt::NoFocus);
    ui.ScrollBox1->viewport()->setBackgroundRole(QPalette::Button);
    gridScrolling_ = new GridScrolling(ui.ScrollBox1, this);
    ui.ScrollBox1->verticalScrollBar()->setSingleStep(8);
    ui.ScrollBox1->verticalScrollBar()->setTracking(false);

    for (const char* word : {"dec", "inc", "isz", "jmp", "stp"}) {
        QAction* item = PopupMenu1.addAction(QString::fromLatin1(word));
        item->setObjectName(QString::fromLatin1(word) + QLatin1Char('1'));
    }
    connect(&PopupMenu1, &QMenu::triggered, this,
            [this](QAction* item) { Dispatch([this, item] { jmp1Click(item); }); });

    InstallAccessibleInterfaces();
    Dispatch([this] { FormCreate(); });
    accessibility_ = new WindowAccessibility(*this, *ui.ScrollBar1);

    connect(ui.Button1, &QPushButton::clicked, this,
            [this] { Dispatch([this] { Button1Click(ui.Button1); }); });
    connect(ui.Button2, &QPushButton::clicked, this, Handle(&TForm1::Button2Click));
    connect(ui.load, &QPushButton::clicked, this, Handle(&TForm1::loadClick));
    connect(ui.Button3, &QPushButton::clicked, this, Handle(&TForm1::Button3Click));
    connect(ui.Button4, &QPushButton::clicked, this, Handle(&TForm1::Button4Click));
    connect(ui.Button6, &QPushButton::clicked, this, Handle(&TForm1::Button6Click));
    connect(ui.Button7, &QPushButton::clicked, this, Handle(&TForm1::Button7Click));
    connect(ui.ScrollBar1, &QScrollBar::valueChanged, this, Handle(&TForm1::ScrollBar1Change));

    // Ticks keep time precisely and never queue up behind a slow step.
    Timer1.setTimerType(Qt::PreciseTimer);
    Timer1.setInterval(55);
    connect(&Timer1, &QTimer::timeout, this, &TForm1::TimerTick);
    Timer1.start();
}

void TForm1::FormCreate() {
    screen_ = QGuiApplication::primaryScreen()->size();
    resize(screen_);
    move(0, 0);

    const Layout layout = ComputeLayout(screen_.width(), screen_.height());
    const auto place = [](QWidget* w, const Layout::Rect& r) {
        w->setGeometry(r.left, r.top, r.width, r.height);
    };
    place(ui.Panel1, layout.panel1);
    place(ui.Panel5, layout.panel5);
    place(ui.Panel6, layout.panel6);

    machine_.ProgramCounter = 1;

    pointerHome_ = {ui.Shape1->pos(), ui.Shape2->pos(), ui.Shape3->pos(), ui.Shape4->pos()};
    CreateRegisterBoxes(layout);
    CreateRegisterButtons(layout);
    const int x = CreateGrid(layout);
    ui.ScrollBox1->resize(x + ui.Shape1->width() + ui.Shape4->width() + 25, layout.panel1.height);
    ShiftPointer(x);

    Cell(InstructionCell(1)).SetText(QStringLiteral("stp"));
    match_ = ComputeMatchGeometry(Box(1).height());
    ui.Button1->hide();

    SetFocusOrder();
    FitScrollRange();
}

// Each box gets its picture as soon as it stands in its place, before the next is made. New
// boxes are alike (one width and row height for all), so the first one is painted and the
// others share its picture until their first match: seven fewer pictures painted and touched
// at start-up.
void TForm1::CreateRegisterBoxes(const Layout& layout) {
    for (int reg = 1; reg <= kRegisters; ++reg) {
        auto* box = new Treg(ui.Panel1);
        box->setObjectName(QStringLiteral("RegisterBox%1").arg(reg));
        box->setGeometry(layout.boxLeft, layout.rowTops[reg - 1], layout.boxWidth,
                         layout.rowHeight);
        box->show();
        RegisterBoxes[reg - 1] = box;
        if (reg == 1)
            PaintNewBox(*box, palette().color(QPalette::Button));
        else
            box->SetPicture(Box(1).Picture());
    }
}

void TForm1::CreateRegisterButtons(const Layout& layout) {
    for (int reg = 1; reg <= kRegisters; ++reg) {
        auto* button = new QPushButton(QString::number(reg), ui.Panel5);
        button->setObjectName(QStringLiteral("RegisterNumberButton%1").arg(reg));
        button->setGeometry(layout.numberLeft, layout.rowTops[reg - 1], layout.numberWidth,
                            layout.rowHeight);
        button->setAutoDefault(false);
        button->show();
        RegisterNumberButtons[reg - 1] = button;
    }
    for (int reg = 1; reg <= kRegisters; ++reg) {
        auto* button = new QPushButton(QStringLiteral("0"), ui.Panel6);
        button->setObjectName(QStringLiteral("RegisterCountButton%1").arg(reg));
        button->setGeometry(layout.countLeft, layout.rowTops[reg - 1], layout.countWidth,
                            layout.rowHeight);
        button->setAutoDefault(false);
        // Blue, with a light caption that stays readable on it.
        QPalette palette = button->palette();
        palette.setColor(QPalette::Button, kBlue);
        palette.setColor(QPalette::ButtonText, Qt::white);
        button->setPalette(palette);
        button->show();
        connect(button, &QPushButton::clicked, this,
                [this, button] { Dispatch([this, button] { Button1Click(button); }); });
        RegisterCountButtons[reg - 1] = button;
    }
}

int TForm1::CreateGrid(const Layout& layout) {
    ui.ScrollBox1->move(layout.scrollLeft, layout.scrollTop);
    QWidget* grid = ui.ScrollBox1->widget();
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
            PopupComponent = instruction;
            PopupMenu1.popup(at);
        });
        rowNumber->SetText(QString::number(row));
        rowNumber->setEnabled(false);
        for (const auto& [cell, edit] :
             {std::pair{InstructionCell(row), instruction}, std::pair{OperandCell(row), operand},
              std::pair{RowNumberCell(row), rowNumber}}) {
            edit->setObjectName(QStringLiteral("ProgramCell%1").arg(cell));
            ProgramCells[static_cast<std::size_t>(cell - 1)] = edit;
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
    MovePointer(d, 1);
    for (QPoint& home : pointerHome_)
        home.rx() += d;
}

// Focus follows the register buttons, the commands, then the grid row by row.
void TForm1::SetFocusOrder() {
    QWidgetList order(RegisterNumberButtons.begin(), RegisterNumberButtons.end());
    order.append(QWidgetList(RegisterCountButtons.begin(), RegisterCountButtons.end()));
    order << ui.Button2 << ui.load << ui.Button3 << ui.Button4 << ui.Button6 << ui.Button7
          << ui.ScrollBar1;
    for (int row = 1; row <= kRows; ++row)
        order << &Cell(InstructionCell(row)) << &Cell(OperandCell(row));
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void TForm1::FitScrollRange() {
    QWidget* grid = ui.ScrollBox1->widget();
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

std::string TForm1::CellText(int cell) const {
    return ToCp1252(Cell(cell).Text());
}

std::string TForm1::RegisterText(int reg) const {
    return ToCp1252(CountButton(reg).text());
}

void TForm1::SetRegisterText(int reg, const std::string& text) {
    CountButton(reg).setText(ToQString(text));
    if (accessibility_)
        accessibility_->RegisterChanged(reg);
}

void TForm1::MovePointer(int offset, int row) {
    if (row < 1 || row > kRows)
        return;
    TShape* const shapes[] = {ui.Shape1, ui.Shape2, ui.Shape3, ui.Shape4};
    for (int i = 0; i < 4; ++i) {
        const int top = Cell(InstructionCell(row)).y() + (i == 3 ? 8 : 5);
        shapes[i]->move(pointerHome_[i].x() + offset, top);
    }
    if (accessibility_)
        accessibility_->PointerMoved(row, run_.Running());
}

TMemo& TForm1::Memo1() {
    if (!memo_) {
        memo_ = new TMemo(content_);
        memo_->setObjectName(QStringLiteral("Memo1"));
        memo_->hide();
        memo_->setGeometry(264, 96, 529, 289);
        memo_->setFrameStyle(QFrame::Box | QFrame::Plain);
        memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        memo_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        memo_->setTabChangesFocus(true);
        memo_->setPlainText(kHelpText);
        accessibility_->NameHelpPanel(*memo_);
        // Its place in the design order: above the commands before it, below those after it.
        memo_->stackUnder(ui.Button7);
        QWidget::setTabOrder(ui.Button6, memo_);
        QWidget::setTabOrder(memo_, ui.Button7);
    }
    return *memo_;
}

void TForm1::DrawMatch(int reg, std::int32_t k) {
    PaintMatch(Box(reg), match_, k);
    Box(reg).repaint();
}

void TForm1::EraseMatch(int reg, std::int32_t k) {
    PaintOutMatch(Box(reg), match_, k);
    Box(reg).update();
}

void TForm1::Button1Click(QObject* Sender) {
    for (int reg = 1; reg <= kRegisters; ++reg)
        if (&CountButton(reg) == Sender)
            machine_.AddMatch(reg);
}

QFileDialog& TForm1::SaveDialog1() {
    if (!saveDialog_)
        saveDialog_ = MakeFileDialog(QFileDialog::AcceptSave, QStringLiteral("Zindel (*.zdl)"));
    return *saveDialog_;
}

QFileDialog& TForm1::OpenDialog1() {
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

void TForm1::Button2Click() {
    if (ExecuteDialog(SaveDialog1(), SaveFileName))
        SaveFile(SaveFileName);
}

void TForm1::SaveFile(const QString& fileName) {
    SaveProgram(FileNameBytes(fileName), [this](int cell) { return CellText(cell); });
}

void TForm1::loadClick() {
    if (ExecuteDialog(OpenDialog1(), OpenFileName))
        LoadFile(OpenFileName);
}

void TForm1::LoadFile(const QString& fileName) {
    LoadProgram(FileNameBytes(fileName),
                [this](int cell, const std::string& text) { Cell(cell).SetText(ToQString(text)); });
}

void TForm1::Button3Click() {
    machine_.ExecuteStep();
}

void TForm1::Button4Click() {
    ui.Button4->setText(run_.Running() ? QStringLiteral("Start") : QStringLiteral("Stopp"));
    run_.Toggle();
}

void TForm1::Button6Click() {
    for (Treg* box : RegisterBoxes) {
        PaintEmptyBox(*box);
        box->update();
    }
    machine_.Reset();
}

void TForm1::Button7Click() {
    if (!memo_ || memo_->isHidden()) {
        ui.Button7->setText(QStringLiteral("helpaus"));
        Memo1().show();
        memo_->raise();
    } else {
        ui.Button7->setText(QStringLiteral("help"));
        memo_->hide();
    }
    FitScrollRange();
}

void TForm1::Timer1Timer() {
    if (run_.StepDue())
        machine_.ExecuteStep();
    gate_->LetPendingEventsThrough();
}

void TForm1::ScrollBar1Change() {
    // Setting the interval restarts the timer, so an unchanged one is left alone.
    if (Timer1.interval() != ui.ScrollBar1->value())
        Timer1.setInterval(ui.ScrollBar1->value());
}

void TForm1::jmp1Click(QAction* item) {
    if (PopupComponent)
        PopupComponent->SetText(item->text());
}

} // namespace zindel
