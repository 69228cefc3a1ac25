#include "Unit1.h"

#include "Convert.h"
#include "ProgramFile.h"
#include "Report.h"
#include "Text.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFile>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>

namespace zindel {

TForm1* Form1 = nullptr;

namespace {

const QColor kBlue(0, 0, 255);
const QColor kYellow(255, 255, 0);
const QColor kRed(255, 0, 0);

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

// The grid scrolls by its bar and to a focused cell, and by nothing else: not by the keys that
// a cell leaves unused, and not by the wheel.
class GridScrolling : public QObject {
public:
    GridScrolling(QScrollArea* grid, QObject* parent) : QObject(parent), grid_(grid) {
        grid->installEventFilter(this);
        grid->viewport()->installEventFilter(this);
        grid->verticalScrollBar()->installEventFilter(this);
    }

    // Cells are watched for the focus.
    void Watch(QWidget* cell) { cell->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Wheel:
            return watched == grid_->viewport() || watched == grid_->verticalScrollBar();
        case QEvent::KeyPress:
            // A key a cell did not use comes to the grid, which would scroll by it.
            return watched == grid_;
        case QEvent::FocusIn:
            if (watched != grid_ && watched->isWidgetType())
                ShowWhole(static_cast<QWidget*>(watched));
            return false;
        default:
            return false;
        }
    }

private:
    // The whole cell, not only its text cursor.
    void ShowWhole(const QWidget* cell) {
        QScrollBar* bar = grid_->verticalScrollBar();
        const int top = cell->mapTo(grid_->widget(), QPoint(0, 0)).y();
        const int bottom = top + cell->height();
        if (top < bar->value())
            bar->setValue(top);
        else if (bottom > bar->value() + grid_->viewport()->height())
            bar->setValue(bottom - grid_->viewport()->height());
    }

    QScrollArea* grid_;
};

// A handler entered through the failure boundary.
template <class Handler> auto TForm1::Handle(Handler handler) {
    return [this, handler] { Dispatch([this, handler] { (this->*handler)(); }); };
}

void TForm1::Dispatch(std::function<void()> handler) {
    if (tickHandlingEvents_) {
        afterTick_.push_back(std::move(handler));
        return;
    }
    Guarded(handler);
}

void TForm1::TimerTick() {
    try {
        Timer1Timer();
    } catch (...) {
        afterTick_.push_back(
            [failure = std::current_exception()] { std::rethrow_exception(failure); });
    }
    if (!afterTick_.empty())
        QTimer::singleShot(0, this, [this] {
            for (auto& handler : std::exchange(afterTick_, {}))
                Dispatch(std::move(handler));
        });
}

TForm1::TForm1(QWidget* parent) : QScrollArea(parent), Timer1(this), PopupMenu1(this) {
    Form1 = this;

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

    Guarded([this] { FormCreate(); });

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
    const int W = screen_.width();
    const int H = screen_.height();
    resize(W, H);
    move(0, 0);

    const Layout layout = ComputeLayout(W, H);
    const auto place = [](QWidget* w, const Layout::Rect& r) {
        w->setGeometry(r.left, r.top, r.width, r.height);
    };
    place(ui.Panel1, layout.panel1);
    place(ui.Panel5, layout.panel5);
    place(ui.Panel6, layout.panel6);

    machine.ProgramCounter = 1;
    machine.Running = false;

    PointerHome = {ui.Shape1->pos(), ui.Shape2->pos(), ui.Shape3->pos(), ui.Shape4->pos()};

    for (int i = 0; i < kRegisters; ++i) {
        auto* box = new Treg(ui.Panel1);
        box->setGeometry(layout.boxLeft, layout.rowTops[i], layout.boxWidth, layout.rowHeight);
        box->show();
        RegisterBoxes[i] = box;
        PaintNewBox(box);
    }
    for (int i = 0; i < kRegisters; ++i) {
        auto* button = new QPushButton(QString::number(i + 1), ui.Panel5);
        button->setGeometry(layout.numberLeft, layout.rowTops[i], layout.numberWidth,
                            layout.rowHeight);
        button->setAutoDefault(false);
        button->show();
        RegisterNumberButtons[i] = button;
    }
    for (int i = 0; i < kRegisters; ++i) {
        auto* button = new QPushButton(QStringLiteral("0"), ui.Panel6);
        button->setGeometry(layout.countLeft, layout.rowTops[i], layout.countWidth,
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
        RegisterCountButtons[i] = button;
    }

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
        ProgramCells[InstructionCell(row) - 1] = instruction;
        ProgramCells[OperandCell(row) - 1] = operand;
        ProgramCells[RowNumberCell(row) - 1] = rowNumber;
    }
    const QWidget* lastColumn = ProgramCells[RowNumberCell(1) - 1];
    const int x = lastColumn->x() + lastColumn->width();

    ui.ScrollBox1->resize(x + ui.Shape1->width() + ui.Shape4->width() + 25, layout.panel1.height);

    if (x > PointerHome[0].x()) {
        const int d = x - PointerHome[0].x();
        MovePointer(d, 1);
        for (QPoint& home : PointerHome)
            home.rx() += d;
    }

    ProgramCells[InstructionCell(1) - 1]->SetText(QStringLiteral("stp"));
    Match = ComputeMatchGeometry(RegisterBoxes[0]->height());
    ui.Button1->hide();

    // Focus follows the register buttons, the commands, then the grid row by row.
    QWidgetList order(RegisterNumberButtons.begin(), RegisterNumberButtons.end());
    order.append(QWidgetList(RegisterCountButtons.begin(), RegisterCountButtons.end()));
    order << ui.Button2 << ui.load << ui.Button3 << ui.Button4 << ui.Button6 << ui.Button7
          << ui.ScrollBar1;
    for (int row = 1; row <= kRows; ++row)
        order << ProgramCells[InstructionCell(row) - 1] << ProgramCells[OperandCell(row) - 1];
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    FitScrollRange();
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
    return ToCp1252(ProgramCells[cell - 1]->Text());
}

std::string TForm1::RegisterText(int reg) const {
    return ToCp1252(RegisterCountButtons[reg - 1]->text());
}

void TForm1::SetRegisterText(int reg, const std::string& text) {
    RegisterCountButtons[reg - 1]->setText(ToQString(text));
}

void TForm1::MovePointer(int offset, int row) {
    if (row < 1 || row > kRows)
        return;
    TShape* const shapes[] = {ui.Shape1, ui.Shape2, ui.Shape3, ui.Shape4};
    for (int i = 0; i < 4; ++i) {
        const int top = ProgramCells[InstructionCell(row) - 1]->y() + (i == 3 ? 8 : 5);
        shapes[i]->move(PointerHome[i].x() + offset, top);
    }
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
        // Its place in the design order: above the commands before it, below those after it.
        memo_->stackUnder(ui.Button7);
        QWidget::setTabOrder(ui.Button6, memo_);
        QWidget::setTabOrder(memo_, ui.Button7);
    }
    return *memo_;
}

void TForm1::PaintNewBox(Treg* box) {
    TCanvas& canvas = box->Canvas();
    canvas.BrushColor = palette().color(QPalette::Button);
    canvas.Rectangle(0, 0, box->width(), box->height());
    PaintEmptyBox(box);
}

void TForm1::PaintEmptyBox(Treg* box) {
    TCanvas& canvas = box->Canvas();
    canvas.BrushColor = kBlue;
    canvas.PenColor = Qt::black;
    const int c = box->height() / 2;
    canvas.RoundRect(0, 0, box->width(), box->height(), c, c);
}

void TForm1::PaintMatch(int reg, std::int32_t k, QColor stick, QColor head) {
    Treg* box = RegisterBoxes[reg - 1];
    const std::int64_t offset = (std::int64_t{k} - 1) * Match.pitch;
    // A match that misses the picture changes nothing; skipping it keeps far-off offsets
    // from leaving 32 bits.
    const std::int64_t left = offset + std::min(Match.stick[0][0], Match.head[0][0]);
    const std::int64_t right = offset + std::max(Match.stick[2][0], Match.head[1][0]);
    if (right < 0 || left >= box->width())
        return;
    const int o = static_cast<int>(offset);
    std::array<QPoint, 4> points;
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = QPoint(Match.stick[i][0] + o, Match.stick[i][1]);
    TCanvas& canvas = box->Canvas();
    canvas.PenColor = canvas.BrushColor = stick;
    canvas.Polygon(points);
    canvas.PenColor = canvas.BrushColor = head;
    canvas.Ellipse(Match.head[0][0] + o, Match.head[0][1], Match.head[1][0] + o, Match.head[1][1]);
}

void TForm1::DrawMatch(int reg, std::int32_t k) {
    PaintMatch(reg, k, kYellow, kRed);
    RegisterBoxes[reg - 1]->repaint();
}

void TForm1::EraseMatch(int reg, std::int32_t k) {
    PaintMatch(reg, k, kBlue, kBlue);
    RegisterBoxes[reg - 1]->update();
}

void TForm1::Button1Click(QObject* Sender) {
    for (int i = 1; i <= kRegisters; ++i) {
        if (RegisterCountButtons[i - 1] != Sender)
            continue;
        const std::int32_t v = Incremented(i, TextToInt(RegisterText(i)));
        SetRegisterText(i, IntToText(v));
        DrawMatch(i, v);
    }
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
    const int result = dialog.exec();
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
    LoadProgram(FileNameBytes(fileName), [this](int cell, const std::string& text) {
        ProgramCells[cell - 1]->SetText(ToQString(text));
    });
}

void TForm1::Button3Click() {
    machine.ExecuteStep();
}

void TForm1::Button4Click() {
    ui.Button4->setText(machine.Running ? QStringLiteral("Start") : QStringLiteral("Stopp"));
    machine.Running = !machine.Running;
}

void TForm1::Button6Click() {
    for (Treg* box : RegisterBoxes) {
        PaintEmptyBox(box);
        box->update();
    }
    machine.Reset();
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
    if (ReportGate().StepDue(machine.Running, RunGate::Clock::now()))
        machine.ExecuteStep();
    const QScopedValueRollback handling(tickHandlingEvents_, true);
    QCoreApplication::processEvents();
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
