// SPDX-License-Identifier: GPL-3.0-or-later
// A monkey: the real window driven by random input from a seed, for a fixed number of actions,
// with invariants checked as it goes. It runs in a sandbox whose only writable place is its
// own folder, since the file dialogs it answers can create, rename and delete files.
//
//   monkey [--seed N] [--actions N] [--seconds S] [--xcb] [--trace] [--timeout SECONDS]
//          EXAMPLES_FOLDER
//
// The seed is printed first; the same seed replays the same run on the same platform.
#include "ProcessStatus.h"
#include "ReferenceReader.h"
#include "Sandbox.h"

#include "Convert.h"
#include "Cp1252.h"
#include "Exceptions.h"
#include "ProgramFile.h"
#include "TApplication.h"
#include "TextCrossing.h"
#include "Unit1.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace zindel;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// One run's settings, filled in by main before the fork. The child reads the seed, the limits and
// the flags; the parent keeps the time limit for the whole child.
struct Options {
    std::uint64_t seed = 0;
    // Answers to menus and dialogs count as actions too, not only what RandomAction does.
    long actions = 2000;
    double seconds = 0; // a limit besides the actions, for long runs
    bool xcb = false;
    bool trace = false;
    // The parent's limit on the whole child, apart from the half minute that the watchdog allows
    // one action.
    int timeoutSeconds = 900;
    std::string examples;
};

// Reads without translating line ends, so CR LF and control bytes arrive as they are on disk. A
// file that cannot be opened reads as an empty string.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The unnamed stream closes at the end of the statement, so the bytes are in the file before the
// caller goes on to chmod or read it.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The number of the action in hand. Act writes it on the window's thread and the watchdog reads it
// on its own, hence the atomic.
std::atomic<long> gHeartbeat{0};

// Sends itself one action after another through the event loop. A timer tick queues Act, and Act
// either answers the menu or dialog that is open or calls RandomAction. An action that opens a
// dialog stays on the stack while later calls of Act, nested inside it, answer that dialog.
// Members shared between those levels, such as depth_, held_ and expectSaved_, carry what the
// inner call did back to the outer one.
class Monkey : public QObject {
public:
    // The order matters: the samples are read before MakeFixedFiles and MakeFile use them. The
    // eight files made here already draw from random_, so they belong to the sequence that a seed
    // replays.
    Monkey(TForm1& form, const Options& options, const std::string& folder)
        : form_(form), options_(options), random_(options.seed), files_(folder + "/files") {
        fs::create_directory(files_);
        // Samples are held in memory, so damaging one in MakeFile changes only a copy of its
        // bytes.
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".zdl")
                samples_.push_back(ReadBytes(entry.path()));
        MakeFixedFiles();
        for (int i = 0; i < 8; ++i)
            MakeFile();
        connect(&timer_, &QTimer::timeout, this, [this] {
            // The action runs from the event loop, not from this tick: an action that opens a
            // dialog must not hold the timer that sends the next action, which answers it.
            if (!posted_) {
                // At most one Act waits in the queue. Without this flag the ticks, one each
                // millisecond, would pile up calls behind a slow action.
                posted_ = true;
                QMetaObject::invokeMethod(this, &Monkey::Act, Qt::QueuedConnection);
            }
        });
    }

    // Only arms the timer; no action runs until RunMonkey enters the event loop.
    void Start() {
        started_ = Clock::now();
        residentAtStart_ = StatusKilobytes("VmRSS");
        timer_.start(1);
    }

    // Empty as long as no invariant is broken; Fail keeps the first message.
    std::string failure;
    long done = 0;
    // Saves and loads count names that closed the file dialog. The checked counters rise only when
    // the comparison was made and held, so they may be lower.
    long reports = 0, saves = 0, loads = 0, savesChecked = 0, loadsChecked = 0;
    long residentAtStart_ = 0;
    Clock::time_point started_;

private:
    // --- the round of one action -------------------------------------------------------------

    void Act() {
        // Cleared before anything else, so the timer can queue the next Act while this one is
        // still inside a dialog's event loop. Clearing it at the end would leave that dialog
        // without an answer.
        posted_ = false;
        QWidget* popup = QApplication::activePopupWidget();
        QWidget* modal = QApplication::activeModalWidget();
        // Within an action only what it opened is answered: the test tool's own event
        // processing may deliver the next action while a dialog is still closing.
        if (depth_ > 0 && !popup && !modal) {
            // A drag of selected text waits for the button to come up, as a user lets go: where
            // the mouse is, since a move on the way would start a drag again.
            if (held_ || ++idleWithin_ > 50) {
                // With held_ set this happens on the first idle visit. Otherwise it takes 51 of
                // them in a row, in case the outer action waits for a button for another reason.
                Trace("let go of the dragged text");
                held_ = false;
                idleWithin_ = 0;
                QTest::mouseRelease(Window(), Qt::LeftButton, {}, lastMouse_);
            }
            // An idle visit leaves done and the heartbeat alone, so it uses up no action and the
            // watchdog's half minute keeps running.
            return;
        }
        idleWithin_ = 0;
        // The nesting level: a click on LoadButton runs at depth 1, and the Act that answers the
        // dialog it opened runs at depth 2.
        ++depth_;
        // Finishing may take several rounds. Each closes one thing, a popup before a modal window,
        // and adds nothing to done. The exit is called only from a round with no outer action left
        // on the stack.
        if (!failure.empty() || done >= options_.actions || TimeIsUp()) {
            // Finishing: close what is open, then end. A report closed here spoke of the last
            // file too.
            reportSinceFile_ = reportSinceFile_ || modal;
            if (popup)
                QTest::keyClick(popup->windowHandle(), Qt::Key_Escape);
            else if (modal)
                CancelModal(modal);
            else if (depth_ == 1)
                QCoreApplication::exit(failure.empty() ? 0 : 1);
            // Each way out after the increment must take the level off again. A level left behind
            // would make later calls believe they are nested, and with nothing open they would
            // return idle for good.
            --depth_;
            return;
        }
        // Counted before the action runs, so failure messages, the trace and the watchdog name the
        // action in hand, not the last finished one.
        gHeartbeat = ++done;
        if (popup)
            AnswerPopup(popup);
        else if (modal)
            AnswerModal(modal);
        else
            RandomAction();
        // Runs after nested answers too, so the invariants must also hold while an outer action is
        // still waiting.
        Check();
        --depth_;
    }

    // With seconds at 0 there is no time limit and only the number of actions ends the run.
    bool TimeIsUp() const {
        return options_.seconds > 0 &&
               std::chrono::duration<double>(Clock::now() - started_).count() > options_.seconds;
    }

    // Records the first failure and returns; the action goes on to its end. The next Act that is
    // not idle sees the text and starts finishing, so follow-up failures cannot hide the cause.
    void Fail(const std::string& what) {
        if (failure.empty())
            failure = "action " + std::to_string(done) + ": " + what;
    }

    // --- random numbers ----------------------------------------------------------------------

    int Below(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(n)); }
    // Chance(15) is true for the draws 0 to 14 out of 0 to 99. Each call takes one number, so
    // adding or removing a call changes everything that follows for the same seed.
    bool Chance(int percent) { return Below(100) < percent; }
    // The list must not be empty, since Below(0) would divide by zero; callers with lists that may
    // be empty test them first. The reference is valid as long as the list is.
    template <class T> const T& OneOf(const std::vector<T>& items) {
        return items[static_cast<std::size_t>(Below(static_cast<int>(items.size())))];
    }

    // --- input as the window system delivers it ----------------------------------------------

    QWindow* Window() { return form_.windowHandle(); }
    // Input goes to the window as a whole, so a position within a control has to be turned into
    // one within the form.
    QPoint At(QWidget* w, QPoint p) { return w->mapTo(&form_, p); }
    // The lower bound of 1 keeps Below from dividing by zero for a control that has no width or
    // height.
    QPoint Inside(QWidget* w) {
        return At(w, QPoint(Below(std::max(1, w->width())), Below(std::max(1, w->height()))));
    }
    QPoint Anywhere() { return QPoint(Below(form_.width()), Below(form_.height())); }

    // The prefix is action and depth: a click traced as 16/1 that opens a dialog is followed by
    // 17/2 for the answer.
    void Trace(const std::string& what) {
        if (options_.trace)
            std::printf("%ld/%d: %s\n", done, depth_, what.c_str());
    }

    void Click(QPoint at, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers mods = {}) {
        // Looked up for the trace alone. The click itself is sent to the window, and Qt finds the
        // receiver as it does for real input.
        QWidget* target = form_.childAt(at);
        Trace("click " + std::to_string(int(button)) + " at " + std::to_string(at.x()) + "," +
              std::to_string(at.y()) + " on " +
              (target ? target->objectName().toStdString() + ":" + target->metaObject()->className()
                      : std::string("nothing")));
        QTest::mouseClick(Window(), button, mods, at);
    }

    Qt::KeyboardModifiers SomeModifiers() {
        Qt::KeyboardModifiers mods;
        if (Chance(15))
            mods |= Qt::ShiftModifier;
        if (Chance(15))
            mods |= Qt::ControlModifier;
        if (Chance(5))
            mods |= Qt::AltModifier;
        return mods;
    }

    // Eight equally likely draws choose the kind of text, so short words and small numbers, with
    // two cases each, come twice as often as the others.
    QString SomeText() {
        // Valid opcodes beside near misses: other letter case, a blank before or after, and
        // nothing at all, which makes Type do nothing.
        static const std::vector<QString> words = {"jmp", "inc",  "dec",  "isz", "stp",
                                                   "JMP", " inc", "stp ", "Inc", ""};
        // Values on both sides of the signed 32-bit limits, in decimal and with a $ prefix, with
        // lone signs, blanks, leading zeros and a number too long for 64 bits.
        static const std::vector<QString> numbers = {"2147483647",  "-2147483647",
                                                     "-2147483648", "2147483648",
                                                     "$FFFFFFFF",   "$80000000",
                                                     "$7FFFFFFF",   "$100000000",
                                                     "$",           "-",
                                                     "+",           " 3",
                                                     "3 ",          "03",
                                                     "+3",          "$1F",
                                                     "-$3",         "0",
                                                     "8",           "9",
                                                     "-1",          "99999999999999999999"};
        switch (Below(8)) {
        case 0:
        case 1:
            return OneOf(words);
        case 2:
            return OneOf(numbers);
        case 3:
        case 4:
            // Gives -10 to 34, so negative numbers come along with small positive ones.
            return QString::number(Below(45) - 10);
        case 5: { // Windows-1252, blanks and controls included
            QString text;
            for (int i = Below(12) + 1; i > 0; --i)
                text += QChar(Cp1252ToUnicode(static_cast<unsigned char>(Below(256))));
            return text;
        }
        case 6: { // characters the code page cannot hold
            static const std::vector<QString> foreign = {
                QString::fromUtf8("ł"), QString::fromUtf8("😀"), QString::fromUtf8("中文"),
                QString::fromUtf8("\u200B"), QString::fromUtf8("Ω∑")};
            // The word may be the empty one, so a foreign character comes both alone and in front
            // of ordinary text.
            return OneOf(foreign) + OneOf(words);
        }
        default: // very long
            // Between 1 and 120000 copies of one character: x, 9, a blank or $.
            return QString(Below(120000) + 1, QChar(u"x9 $"[Below(4)]));
        }
    }

    void Key() {
        static const std::vector<Qt::Key> keys = {
            Qt::Key_A,      Qt::Key_C,        Qt::Key_V,      Qt::Key_X,         Qt::Key_Z,
            Qt::Key_Y,      Qt::Key_1,        Qt::Key_Space,  Qt::Key_Return,    Qt::Key_Enter,
            Qt::Key_Tab,    Qt::Key_Backtab,  Qt::Key_Escape, Qt::Key_Backspace, Qt::Key_Delete,
            Qt::Key_Insert, Qt::Key_Left,     Qt::Key_Right,  Qt::Key_Up,        Qt::Key_Down,
            Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home,   Qt::Key_End,       Qt::Key_Menu,
            Qt::Key_F1,     Qt::Key_F4,       Qt::Key_F10,    Qt::Key_Dollar,    Qt::Key_Minus};
        // The editing combinations come often: copy, cut, paste, undo and select all.
        static const std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> combos = {
            {Qt::Key_C, Qt::ControlModifier}, {Qt::Key_X, Qt::ControlModifier},
            {Qt::Key_V, Qt::ControlModifier}, {Qt::Key_Z, Qt::ControlModifier},
            {Qt::Key_A, Qt::ControlModifier}, {Qt::Key_Insert, Qt::ShiftModifier},
            {Qt::Key_Menu, Qt::NoModifier},   {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier}};
        Qt::Key key = OneOf(keys);
        Qt::KeyboardModifiers mods = SomeModifiers();
        // In 40 of 100 cases a combination replaces both the key and the modifiers drawn above.
        // Those draws are made either way.
        if (Chance(40))
            std::tie(key, mods) = OneOf(combos);
        Trace("key " + QKeySequence(key | mods).toString().toStdString());
        QTest::keyClick(Window(), key, mods);
    }

    void Type() {
        const QString text = SomeText();
        // The empty word sends no event, but the action has been counted already.
        if (text.isEmpty())
            return;
        Trace("type " + std::to_string(text.size()) +
              " characters: " + text.left(20).toStdString());
        // One key event that carries the whole text, as an input method delivers it.
        QTest::sendKeyEvent(QTest::Click, Window(), Qt::Key_A, text, Qt::NoModifier);
    }

    // Builds the event by hand and sends it to the control under the position, so that control's
    // own coordinates and the global ones both have to be worked out here.
    void Wheel() {
        const QPoint at = Anywhere();
        QWidget* target = form_.childAt(at);
        if (!target)
            return;
        const QPoint local = target->mapFrom(&form_, at);
        Trace("wheel on " + std::string(target->metaObject()->className()));
        // A delta of 120 is one notch of an ordinary wheel: up when positive, down when negative.
        QWheelEvent wheel(local, target->mapToGlobal(QPointF(local)), QPoint(),
                          QPoint(0, Chance(50) ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &wheel);
    }

    // Both ends lie inside the control. The move can start a nested event loop that returns only
    // when the button is let go, and then a nested Act has to send the release.
    void Drag(QWidget* w) {
        const QPoint from = Inside(w), to = Inside(w);
        Trace("drag on " + std::string(w->metaObject()->className()));
        QTest::mousePress(Window(), Qt::LeftButton, {}, from);
        // Flag and position are set before the move, because a nested Act may need them while
        // mouseMove has not yet returned.
        held_ = true;
        lastMouse_ = to;
        QTest::mouseMove(Window(), to);
        // If a nested Act has let go already, held_ is false by now and no second release is sent.
        if (std::exchange(held_, false))
            QTest::mouseRelease(Window(), Qt::LeftButton, {}, to);
    }

    // One roll from 0 to 99 picks the kind of action. The bounds add up, so a branch's share is
    // the distance to the bound before it: below 26 after below 14 means 12 in 100.
    void RandomAction() {
        if (options_.xcb && !form_.isActiveWindow())
            form_.activateWindow(); // a user clicks the window first
        QWidget* commands[] = {
            Named<QPushButton>("SaveButton"),  Named<QPushButton>("LoadButton"),
            Named<QPushButton>("StepButton"),  Named<QPushButton>("StartStopButton"),
            Named<QPushButton>("ResetButton"), Named<QPushButton>("HelpButton")};
        const int roll = Below(100);
        if (roll < 14) {
            Click(Anywhere(), Chance(85) ? Qt::LeftButton : Qt::MiddleButton, SomeModifiers());
        } else if (roll < 26) {
            // Below(6) must match the length of the array. Of the 12 rolls each button gets 2.
            // With 60 in 100 of Save and Load turned into Step, those two keep 0.8 each and Step
            // rises to 4.4.
            QWidget* command = commands[Below(6)];
            // Files are slower than the rest: fewer of them.
            if ((command == Named<QPushButton>("SaveButton") ||
                 command == Named<QPushButton>("LoadButton")) &&
                Chance(60))
                command = Named<QPushButton>("StepButton");
            // A save or load started in another way, such as a click anywhere or a key, can leave
            // a path here that was not checked. Clearing both keeps that old path from being
            // compared after this click.
            expectSaved_.clear();
            expectLoaded_.clear();
            // If this opens a file dialog, a nested Act answers it and sets one of the two paths
            // before the click returns.
            Click(Inside(command));
            // The click returns once its handler is done: the dialog answered, the file saved
            // or loaded, and any report about it answered.
            if (!expectSaved_.empty())
                CheckSaved(std::exchange(expectSaved_, {}));
            if (!expectLoaded_.empty())
                CheckLoaded(std::exchange(expectLoaded_, {}));
        } else if (roll < 34) {
            Click(Inside(Named<QPushButton>(
                QStringLiteral("RegisterCountButton%1").arg(1 + Below(kRegisters)))));
        } else if (roll < 44) {
            Click(Inside(CellAt(1 + Below(kCells))));
        } else if (roll < 56) {
            Type();
        } else if (roll < 71) {
            Key();
        } else if (roll < 77) { // the opcode menu
            // Aims at cells 1 to kRows, the ones Check also uses to find the pointer's row.
            Click(Inside(CellAt(1 + Below(kRows))), Qt::RightButton);
        } else if (roll < 80) {
            Click(Anywhere(), Qt::RightButton);
        } else if (roll < 84) {
            if (Chance(70))
                Click(Inside(Named<QScrollBar>("SpeedBar")));
            else
                Drag(Named<QScrollBar>("SpeedBar"));
        } else if (roll < 87) {
            if (Chance(60))
                Click(Inside(Named<QScrollArea>("ProgramArea")->verticalScrollBar()));
            else
                Drag(Named<QScrollArea>("ProgramArea")->verticalScrollBar());
        } else if (roll < 89) {
            Wheel();
        } else if (roll < 91) {
            if (Chance(30)) {
                Trace("clipboard cleared");
                QGuiApplication::clipboard()->clear();
            } else {
                const QString text = SomeText();
                Trace("clipboard set to " + std::to_string(text.size()) + " characters");
                QGuiApplication::clipboard()->setText(text);
            }
        } else if (roll < 94) { // the help panel and its own menu
            // The caption tells the two states apart: with helpaus the panel itself is clicked,
            // otherwise the button that brings it.
            if (Named<QPushButton>("HelpButton")->text() == "helpaus")
                Click(Inside(&form_.HelpPanel()), Chance(50) ? Qt::RightButton : Qt::LeftButton);
            else
                Click(Inside(Named<QPushButton>("HelpButton")));
        } else if (roll < 96) {
            const QPoint at = Anywhere();
            Trace("double click at " + std::to_string(at.x()) + "," + std::to_string(at.y()));
            QTest::mouseDClick(Window(), Qt::LeftButton, {}, at);
        } else {
            // The remaining 4 rolls put a new or changed file into the folder, so later dialogs
            // find different contents.
            MakeFile();
        }
    }

    // --- what is open: menus, report boxes and file dialogs ----------------------------------

    void AnswerPopup(QWidget* popup) {
        // Not every popup need be a menu. For another kind this is null, the list stays empty, and
        // only Escape or a click elsewhere is left.
        auto* menu = qobject_cast<QMenu*>(popup);
        std::vector<QAction*> items;
        if (menu)
            for (QAction* item : menu->actions())
                if (item->isEnabled() && !item->isSeparator() && item->isVisible())
                    items.push_back(item);
        Trace("answer the menu " + popup->objectName().toStdString());
        // With entries to choose from, 70 in 100 answers choose one, 21 press Escape and 9 click
        // elsewhere. The test for an empty list must come before OneOf.
        if (menu && !items.empty() && Chance(70)) {
            QAction* item = OneOf(items);
            Trace("choose " + item->text().toStdString());
            QTest::mouseClick(popup->windowHandle(), Chance(80) ? Qt::LeftButton : Qt::RightButton,
                              {}, menu->actionGeometry(item).center());
        } else if (Chance(70)) {
            QTest::keyClick(popup->windowHandle(), Qt::Key_Escape);
        } else {
            Click(Anywhere()); // a click elsewhere closes it
        }
    }

    void AnswerModal(QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            ++reports;
            // A report may say that the file could not be saved or loaded. CheckSaved and
            // CheckLoaded then make no comparison, since cells and file need not agree.
            reportSinceFile_ = true;
            Trace("answer the report " + box->text().left(60).toStdString());
            // Each report must carry the program's title and end in a full stop, so an unfinished
            // or foreign message box counts as a failure.
            if (box->windowTitle() != "Zindel -Computer" || !box->text().endsWith('.'))
                Fail("report box titled '" + box->windowTitle().toStdString() + "' reads '" +
                     box->text().left(200).toStdString() + "'");
            static const Qt::Key answers[] = {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Space};
            if (Chance(50))
                QTest::mouseClick(box->windowHandle(), Qt::LeftButton, {},
                                  box->button(QMessageBox::Ok)->mapTo(box, QPoint(10, 10)));
            else
                QTest::keyClick(box->windowHandle(), answers[Below(3)]);
            return;
        }
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            AnswerFileDialog(dialog);
            return;
        }
        // Any other modal window is closed without touching its controls.
        CancelModal(modal);
    }

    // A dialog is rejected directly, which works whatever has the focus; another kind of modal
    // window gets Escape.
    void CancelModal(QWidget* modal) {
        Trace("cancel " + std::string(modal->metaObject()->className()));
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            QTest::keyClick(modal->windowHandle(), Qt::Key_Escape);
    }

    // Only names inside the sandbox, typed into the name field; nothing else of the dialog is
    // touched, since its menus and keys can delete and rename.
    void AnswerFileDialog(QFileDialog* dialog) {
        // Cancelling leaves both expected paths empty, so the click that opened the dialog checks
        // nothing afterwards.
        if (Chance(20)) {
            Trace("cancel the file dialog");
            QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
            return;
        }
        const bool saving = dialog->acceptMode() == QFileDialog::AcceptSave;
        std::string name;
        if (saving) {
            // Besides plain names these reach the special cases of MakeFixedFiles: the folder
            // ordner, the pipe rohr, the read-only nurlesen.zdl and the link verweis.zdl. The
            // folder fehlt is not made there.
            static const std::vector<std::string> names = {
                "Übung 1.zdl", "prog", "prog.zdl",     "mit Leerzeichen.zdl", "fehlt/x.zdl",
                "ordner",      "rohr", "nurlesen.zdl", "verweis.zdl",         "neu.zdl"};
            name = Chance(80) ? OneOf(names) : Existing();
        } else {
            name = Chance(85) ? Existing() : "gibt-es-nicht.zdl";
        }
        const std::string path = files_ + "/" + name;
        // The name that Qt's own file dialog gives its name field; a dialog drawn by the desktop
        // has no such child.
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!field) {
            Fail("the file dialog has no name field");
            // Without this the click that opened the dialog would go on waiting inside it.
            dialog->reject();
            return;
        }
        // A pupil types into an active dialog, where typing drops what the file list selected
        // before; the name set here must do the same.
        dialog->activateWindow();
        field->setFocus();
        for (auto* view : dialog->findChildren<QAbstractItemView*>())
            view->clearSelection();
        field->setText(QString::fromStdString(path));
        Trace(std::string(saving ? "save as " : "load ") + path);
        QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
        if (dialog->isVisible())
            return; // a folder: the dialog went into it and waits for the next answer
        // Reset once the dialog has closed and before its caller resumes to handle the file, so
        // reports from here on concern this file and not an earlier one.
        reportSinceFile_ = false;
        (saving ? expectSaved_ : expectLoaded_) = path;
        ++(saving ? saves : loads);
    }

    // Takes any entry of the folder, so the pipe, the locked file and the link to nowhere can be
    // picked as well, for saving too.
    std::string Existing() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(files_))
            names.push_back(entry.path().filename().string());
        return names.empty() ? "leer.zdl" : OneOf(names);
    }

    // --- files for the dialogs ---------------------------------------------------------------

    void MakeFixedFiles() {
        // One entry of each awkward kind: a folder, a pipe, a file without write permission, one
        // without any, a working link and one whose target is not made here.
        fs::create_directory(files_ + "/ordner");
        ::mkfifo((files_ + "/rohr").c_str(), 0600);
        // Written first and locked afterwards, since the mode set next would keep an ordinary user
        // from writing the contents.
        WriteBytes(files_ + "/nurlesen.zdl", "stp\r\n");
        ::chmod((files_ + "/nurlesen.zdl").c_str(), 0444);
        WriteBytes(files_ + "/gesperrt.zdl", "stp\r\n");
        ::chmod((files_ + "/gesperrt.zdl").c_str(), 0);
        WriteBytes(files_ + "/Übung 1.zdl", samples_.empty() ? "" : samples_.front());
        // A relative target is looked up beside the link, so saving through verweis.zdl changes
        // Übung 1.zdl.
        fs::create_symlink("Übung 1.zdl", files_ + "/verweis.zdl");
        fs::create_symlink("nirgends.zdl", files_ + "/ins-leere.zdl");
    }

    // Of five equal draws one gives random bytes, two a damaged sample, one a long line and one
    // many lines. An earlier file of the same name is replaced.
    void MakeFile() {
        Trace("make a file");
        std::string bytes;
        switch (Below(5)) {
        case 0: { // random bytes, some around the reader's 64 KiB buffer
            static const int sizes[] = {0, 1, 17, 242, 4096, 65535, 65536, 65537, 65541, 200000};
            // 64 KiB is 65536 bytes, so the sizes 65535, 65536 and 65537 end just before, at and
            // just after the edge of the buffer.
            bytes.resize(static_cast<std::size_t>(sizes[Below(10)]));
            for (char& b : bytes)
                b = static_cast<char>(Below(256));
            break;
        }
        case 1:
        case 2: { // a sample, damaged
            bytes = samples_.empty() ? std::string("stp\r\n") : OneOf(samples_);
            static const char inserts[] = {'\r', '\n', '\x1A', '\0', ' ', '$'};
            // One to five damages in a row, each applied to what the one before left over.
            for (int i = Below(5) + 1; i > 0; --i) {
                // The position may equal the length, which insert, erase and resize accept as the
                // end. The added 1 also keeps Below from getting 0 once the bytes are cut down to
                // nothing.
                const auto at = static_cast<std::size_t>(Below(static_cast<int>(bytes.size()) + 1));
                switch (Below(4)) {
                case 0:
                    bytes.insert(at, 1, inserts[Below(6)]);
                    break;
                case 1:
                    // Removes 0 to 7 bytes, or fewer where the end comes first.
                    bytes.erase(at, static_cast<std::size_t>(Below(8)));
                    break;
                case 2:
                    // Only overwriting needs a byte that exists, so the position at the end is
                    // left out here.
                    if (at < bytes.size())
                        bytes[at] = static_cast<char>(Below(256));
                    break;
                default:
                    bytes.resize(at);
                    break;
                }
            }
            break;
        }
        case 3: // one very long line
            bytes = "inc\r\n" + std::string(static_cast<std::size_t>(Below(2000000)), 'x') + "\r\n";
            break;
        default: // many lines
            // Up to 99999 lines counting down, with values that stay within 0 to 39.
            for (int i = Below(100000); i > 0; --i)
                bytes += std::to_string(i % 40) + "\r\n";
            break;
        }
        // Three stems and twelve numbers make 36 names at most, so a long run overwrites files
        // instead of filling the disk with new ones.
        static const char* const stems[] = {"zufall", "Übung", "mit Leerzeichen"};
        WriteBytes(files_ + "/" + stems[Below(3)] + " " + std::to_string(Below(12)) + ".zdl",
                   bytes);
    }

    // --- invariants --------------------------------------------------------------------------

    // The window's controls, by their object names.
    template <class T> T* Named(const QString& name) {
        // Callers use the result without a test. A missing control therefore ends the child at
        // once, and the parent reports the signal.
        T* found = form_.findChild<T*>(name);
        if (!found) {
            std::fprintf(stderr, "the window has no %s\n", qPrintable(name));
            std::abort();
        }
        return found;
    }
    // Cells are counted from 1, as the object names are.
    TEdit* CellAt(int cell) { return Named<TEdit>(QStringLiteral("ProgramCell%1").arg(cell)); }

    QString CellText(int cell) { return CellAt(cell)->Text(); }

    // What must hold after each counted action, whatever the input was. Each test only records a
    // failure, so all of them run.
    void Check() {
        if (!form_.isVisible())
            Fail("the window is gone");
        for (int reg = 1; reg <= kRegisters; ++reg) {
            const QString caption =
                Named<QPushButton>(QStringLiteral("RegisterCountButton%1").arg(reg))->text();
            try {
                // Only whether the conversion throws matters; the number itself is dropped.
                TextToInt(ToCp1252(caption));
            } catch (const Exception&) {
                Fail("register " + std::to_string(reg) + " reads '" + caption.toStdString() + "'");
            }
        }
        // The pointer must stand in the column of its home position and exactly 5 pixels below the
        // top of some row's cell: with a cell at y = 100 it has to be at 105.
        const QPoint pointer = Named<QWidget>("PointerEllipse")->pos();
        bool besideARow = pointer.x() == form_.PointerHome()[0].x();
        bool rowFound = false;
        for (int row = 1; row <= kRows; ++row)
            rowFound = rowFound || CellAt(row)->y() + 5 == pointer.y();
        if (!besideARow || !rowFound)
            Fail("the pointer stands at " + std::to_string(pointer.x()) + "," +
                 std::to_string(pointer.y()) + ", beside no row");
        // Each test adds 1 or 0, so the sum is the number of visible message boxes.
        int boxes = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            boxes += qobject_cast<QMessageBox*>(w) && w->isVisible();
        if (boxes > 1)
            Fail(std::to_string(boxes) + " report boxes are open at once");
        // The caption must be Stopp exactly while the program runs; either one changing alone is a
        // failure.
        if ((Named<QPushButton>("StartStopButton")->text() == "Stopp") != form_.Running())
            Fail("the caption of Start/Stopp does not match the run flag");
    }

    // The file holds the cells row by row, each line ended by CR LF, and loads back to them.
    void CheckSaved(const std::string& path) {
        struct stat st {};
        // Only an unreported save to a regular file is compared. stat follows links, so a save
        // through a link is checked at its target, while a pipe is never opened for reading.
        if (reportSinceFile_ || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return;
        std::string expected;
        bool plain = true;
        for (int line = 0; line < kCells; ++line) {
            const std::string text = ToCp1252(CellText(FileLineCell(line)));
            // A CR or 0x1A inside a cell is still compared byte by byte, but the load back is
            // skipped below, since such text need not return as the one line it was.
            plain = plain && text.find_first_of("\r\x1A") == std::string::npos;
            expected += text + "\r\n";
        }
        const std::string saved = ReadBytes(path);
        if (saved != expected) {
            // The form with both ends stops at the shorter of the two. A file cut off after 10
            // matching bytes gives offset 10, which substr accepts for both strings.
            const auto at =
                std::mismatch(saved.begin(), saved.end(), expected.begin(), expected.end());
            const auto offset = at.first - saved.begin();
            Fail("the saved file " + path + " does not hold the program: from byte " +
                 std::to_string(offset) + " it reads '" + saved.substr(offset, 40) + "' for '" +
                 expected.substr(offset, 40) + "'");
            return;
        }
        if (!plain)
            return;
        // Remembered after a trip through the code page, because a character it cannot hold is not
        // in the file and cannot come back as typed.
        std::vector<QString> before;
        for (int cell = 1; cell <= kCells; ++cell)
            before.push_back(ToQString(ToCp1252(CellText(cell))));
        try {
            // Loads straight into the window without a dialog, so a failure arrives here as an
            // exception and not as a report to answer.
            form_.LoadFile(QString::fromStdString(path));
        } catch (const Exception& e) {
            Fail("the saved file " + path + " does not load: " + e.Message());
            return;
        }
        for (int cell = 1; cell <= kCells; ++cell)
            if (CellText(cell) != before[static_cast<std::size_t>(cell - 1)]) {
                Fail("the saved file " + path + " loads back cell " + std::to_string(cell) +
                     " differently");
                return;
            }
        // Reached only when both the bytes and the cells loaded back agreed.
        ++savesChecked;
    }

    void CheckLoaded(const std::string& path) {
        struct stat st {};
        // The same conditions as for a save: after a report the cells may rightly still hold the
        // old program.
        if (reportSinceFile_ || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return;
        // The file is split a second time by the reference reader, so the window's loading is
        // measured against separate code. The result is indexed up to kCells - 1 and must have
        // that many lines.
        const std::vector<std::string> lines = ReferenceLines(ReadBytes(path));
        for (int line = 0; line < kCells; ++line)
            if (CellText(FileLineCell(line)) != ToQString(lines[static_cast<std::size_t>(line)])) {
                Fail("after loading " + path + ", line " + std::to_string(line + 1) +
                     " is not in its cell: it holds '" +
                     ToCp1252(CellText(FileLineCell(line)).left(40)) + "' for '" +
                     lines[static_cast<std::size_t>(line)].substr(0, 40) + "'");
                // The first difference is enough, since Fail would drop the later ones anyway.
                return;
            }
        ++loadsChecked;
    }

    // RunMonkey makes the form before the monkey, so it outlives this reference.
    TForm1& form_;
    Options options_;
    // The standard fixes this generator's sequence, and Below reduces it with a plain remainder.
    // The library's distributions may differ between implementations and would weaken the replay.
    std::mt19937_64 random_;
    std::string files_;
    std::vector<std::string> samples_;
    QTimer timer_;
    bool posted_ = false;
    bool held_ = false; // the left button is down for a drag
    // Where the drag ended. Act lets go there when the release has to come from a nested call.
    QPoint lastMouse_;
    int idleWithin_ = 0; // actions in a row that found nothing to answer within an action
    int depth_ = 0;
    // The path entered last in a save or load dialog, written by the nested Act and taken by the
    // click that opened the dialog.
    std::string expectSaved_, expectLoaded_;
    bool reportSinceFile_ = false;
};

// The child: the window and the monkey, inside the sandbox.
int RunMonkey(const Options& options, const Sandbox& sandbox) {
    // Comes before Qt starts and before any file is made, so all that follows is confined. An
    // empty answer means the sandbox is in force; anything else ends the child with status 3.
    const std::string refused = sandbox.Enter();
    if (!refused.empty()) {
        std::fprintf(stderr, "no sandbox: %s\n", refused.c_str());
        return 3;
    }
    std::printf("sandbox: %s\n", sandbox.Describe().c_str());
    if (options.xcb) {
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    } else {
        // The platform reads this when QApplication is constructed, so the file and the variable
        // must exist before that. The path is relative to the working folder.
        WriteBytes("screen.json", R"({"screens":[{"name":"s","x":0,"y":0,"width":1024,)"
                                  R"("height":768,"logicalDpiX":96,"logicalDpiY":96}]})");
        ::setenv("QT_QPA_PLATFORM", "offscreen:configfile=screen.json", 1);
    }
    // QApplication keeps references to these, so they live as long as it does. The monkey's own
    // options are not passed on to Qt.
    int argc = 1;
    char name[] = "monkey";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    TApplication app;
    // The same title that AnswerModal demands of each report box.
    app.SetTitle(QStringLiteral("Zindel -Computer"));
    TForm1 form(app);
    form.show();
    // Input is sent to the native window, which has to be on screen before the first action.
    if (!QTest::qWaitForWindowExposed(&form)) {
        std::fprintf(stderr, "the window was never shown\n");
        return 1;
    }
    form.activateWindow();
    ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY);

    // The watchdog: an action that does not come back within half a minute is a hang.
    std::atomic<bool> finished{false};
    // Needs a thread of its own, because a hang blocks the thread that runs the event loop.
    std::thread watchdog([&] {
        // Differs from the heartbeat's first value 0, so the first pass takes over the value and
        // starts the clock.
        long last = -1;
        auto since = Clock::now();
        while (!finished) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (gHeartbeat != last) {
                last = gHeartbeat;
                since = Clock::now();
            } else if (Clock::now() - since > std::chrono::seconds(30)) {
                std::fprintf(stderr, "hangs after action %ld (seed %llu)\n", last,
                             static_cast<unsigned long long>(options.seed));
                // Where it hangs, where a debugger is at hand.
                const std::string where = "gdb -p " + std::to_string(::getpid()) +
                                          " -batch -ex 'thread apply 1 bt 40' >&2 2>/dev/null";
                // The debugger runs as a child of the process it attaches to, which the prctl call
                // above permits where the kernel restricts tracing. If there is no gdb, the result
                // is ignored.
                [[maybe_unused]] const int shown = std::system(where.c_str());
                // Leaves without destructors or exit handlers, which could wait for the stuck
                // thread. The parent sees status 4.
                std::_Exit(4);
            }
        }
    });

    // The watchdog is running already, so the time spent making the first files counts towards its
    // half minute as well.
    Monkey monkey(form, options, sandbox.Folder());
    monkey.Start();
    // Returns when Act calls exit after its last round, or when the program ends its event loop by
    // itself.
    const int status = QApplication::exec();
    // Set before the join, which then waits for little more than one 200 ms sleep. A thread
    // destroyed without a join would end the process.
    finished = true;
    watchdog.join();

    const double seconds = std::chrono::duration<double>(Clock::now() - monkey.started_).count();
    std::printf("%ld actions in %.1f s: %.1f per second; %ld reports answered, %ld saves (%ld "
                "checked), %ld loads (%ld checked); resident memory %ld kB at the start, %ld kB "
                "at the end\n",
                monkey.done, seconds, double(monkey.done) / seconds, monkey.reports, monkey.saves,
                monkey.savesChecked, monkey.loads, monkey.loadsChecked, monkey.residentAtStart_,
                StatusKilobytes("VmRSS"));
    if (!monkey.failure.empty()) {
        std::printf("FAILED at %s\n", monkey.failure.c_str());
        return 1;
    }
    // No failure was recorded, yet fewer actions ran than asked and no time limit explains it: the
    // program closed itself. The loop's own status could be 0 here, so it has to be tested apart.
    if (monkey.done < options.actions && options.seconds <= 0) {
        std::printf("FAILED: the program ended after %ld actions\n", monkey.done);
        return 1;
    }
    return status;
}

} // namespace

// Prepares the sandbox, starts the child in it and judges the result from outside: first the time
// limit, then files changed outside, then death by a signal, then the exit status.
int main(int argc, char** argv) {
    Options options;
    // Drawn first, so that a --seed among the arguments replaces it.
    options.seed = std::random_device{}();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seed" && i + 1 < argc)
            options.seed = std::stoull(argv[++i]);
        else if (arg == "--actions" && i + 1 < argc)
            options.actions = std::stol(argv[++i]);
        else if (arg == "--seconds" && i + 1 < argc)
            options.seconds = std::stod(argv[++i]);
        else if (arg == "--timeout" && i + 1 < argc)
            options.timeoutSeconds = std::stoi(argv[++i]);
        else if (arg == "--trace")
            options.trace = true;
        else if (arg == "--xcb")
            options.xcb = true;
        else
            options.examples = arg;
    }
    // Line buffering gets each finished line out even if the child is killed or leaves through
    // _Exit. It also keeps the seed line from waiting in the buffer at the fork and being printed
    // twice.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("monkey: seed %llu, %ld actions on the %s platform (replay with --seed %llu)\n",
                static_cast<unsigned long long>(options.seed), options.actions,
                options.xcb ? "xcb" : "offscreen", static_cast<unsigned long long>(options.seed));

    Sandbox sandbox;
    // Done before the fork, so the examples lie in the folder when the child's Monkey looks there
    // for .zdl files.
    for (const auto& entry : fs::directory_iterator(options.examples))
        if (entry.path().extension() == ".zdl")
            sandbox.Bring(entry.path(), "beispiel-" + entry.path().filename().string());
    // An X client may need the authority file to be let in by the server, and inside the sandbox
    // its usual place may be out of reach.
    if (options.xcb && std::getenv("XAUTHORITY"))
        sandbox.Bring(std::getenv("XAUTHORITY"), "Xauthority");

    // Forked before Qt or any thread exists. The parent never enters the sandbox, so it can still
    // look at what changed outside.
    const pid_t child = ::fork();
    if (child == 0)
        std::exit(RunMonkey(options, sandbox)); // through the leak check

    int status = 0;
    const auto end = Clock::now() + std::chrono::seconds(options.timeoutSeconds);
    // With WNOHANG the call returns 0 while the child runs and its process number once it has
    // ended, with the status filled in.
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (Clock::now() > end) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            std::printf("FAILED: still running after %d s (seed %llu)\n", options.timeoutSeconds,
                        static_cast<unsigned long long>(options.seed));
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Looked at before the child's status, so a write outside is named even when the child also
    // crashed or failed.
    const std::string outside = sandbox.ChangedOutside();
    if (!outside.empty()) {
        std::printf("FAILED: written outside the sandbox:\n%s", outside.c_str());
        return 1;
    }
    // A call of abort, as in Named, ends up here as well, since the child then has no exit status.
    if (WIFSIGNALED(status)) {
        std::printf("FAILED: the program died of signal %d (seed %llu)\n", WTERMSIG(status),
                    static_cast<unsigned long long>(options.seed));
        return 1;
    }
    // From RunMonkey, 1 means a failed check, an early end or a window never shown, 3 no sandbox
    // and 4 a hang.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    if (code != 0)
        std::printf("FAILED with status %d (seed %llu)\n", code,
                    static_cast<unsigned long long>(options.seed));
    return code;
}
