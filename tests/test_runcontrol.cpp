// SPDX-License-Identifier: GPL-3.0-or-later
// Run control through its handlers and through the real timer.
#include "WindowFixture.h"

#include <QFileDialog>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <algorithm>
#include <thread>

using namespace zindel;

namespace {

// Gives each test a program without an end: row 1 adds a match to register 1 and row 2 jumps back.
// Odd steps count and even steps jump, so after three steps the register shows 2 and row 2 is
// next.
class RunTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        SetRow(1, "inc", "1");
        SetRow(2, "jmp", "1");
    }
};

// Runs an action once, while the next step paints a match into register 1.
class DuringAStep : public QObject {
public:
    // Qt drops the filter when this object is destroyed, so it has to live until the step has
    // painted, as a local of the test does.
    DuringAStep(QWidget* box, std::function<void()> action) : action_(std::move(action)) {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // The action is taken out of action_ before it is called: a further paint, even one that
        // the action sets off, finds nothing to run.
        if (event->type() == QEvent::Paint && action_)
            std::exchange(action_, {})();
        // False lets the paint go on to the box, which still has to draw itself.
        return false;
    }

private:
    std::function<void()> action_;
};

// A click as the window system delivers it: queued, to be handled with the pending events.
void PostClick(QWidget* button) {
    // postEvent() takes over the events, and the queue deletes them, hence the new. They are
    // handled in the order posted, after this function has returned.
    const QPointF at(5, 5);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(button, new QMouseEvent(type, at, button->mapToGlobal(at),
                                                            Qt::LeftButton, Qt::LeftButton,
                                                            Qt::NoModifier));
}

// Runs whileOpen once the next dialog, of class T, is open, then closes it; gives whether one
// came.
template <class T> bool WhileOpen(const std::function<void()>& whileOpen) {
    bool seen = false;
    // This only leaves an answer for later; the dialog comes while the wait below handles events.
    AnswerNext<T>([&](T& dialog) {
        seen = true;
        whileOpen();
        dialog.reject();
    });
    // Both conditions are needed: there is no modal widget before the dialog comes either, and
    // after reject() it may take a moment to go. Ten seconds without both give false.
    const bool came =
        QTest::qWaitFor([&] { return seen && !QApplication::activeModalWidget(); }, 10000);
    // The answer refers to seen and whileOpen, which end with this call, so it must not stay
    // behind for a later dialog.
    DropDialogAnswers();
    return came;
}

} // namespace

TEST_F(RunTest, ADialogOpenedByAClickDuringAStepLeavesTheRunGoing) {
    // 50 is the shortest interval of the bar: 800 ms hold about 16 ticks, or 8 matches. Asking for
    // 3 leaves room for a slow machine.
    SpeedBar()->setValue(50);
    // Qt does not fire a timer again while its handler is still running. A dialog opened inside
    // the step would keep that handler from returning, and the count would stand still.
    DuringAStep step(Box(1), [&] { PostClick(Button("LoadButton")); });
    Button("StartStopButton")->click();
    int before = 0, after = 0;
    ASSERT_TRUE(WhileOpen<QFileDialog>([&] {
        before = Count(1)->text().toInt();
        QTest::qWait(800);
        after = Count(1)->text().toInt();
    }));
    EXPECT_GE(after - before, 3) << "the run stood still while the dialog was open";
}

TEST_F(RunTest, AReportOpenedByAClickDuringAStepLeavesTheTimerTicking) {
    SpeedBar()->setValue(50);
    // During the step of row 1 the pupil breaks row 2 and clicks "Einzelschritt".
    DuringAStep step(Box(1), [&] {
        SetRow(2, "jmp", "x");
        PostClick(Button("StepButton"));
    });
    Button("StartStopButton")->click();
    QSignalSpy ticks(Timer(), &QTimer::timeout);
    QString text;
    ASSERT_TRUE(WhileOpen<QMessageBox>([&] {
        // whileOpen is not handed the dialog, so the report is looked up as the active modal
        // widget.
        text = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())->text();
        // Drops the ticks from before the report, so that only those of the next 800 ms count.
        // Ticks are counted and not matches, because the timer may fire without a step being made.
        ticks.clear();
        QTest::qWait(800);
    }));
    EXPECT_EQ(text, "'x' is not a valid integer value.");
    EXPECT_GE(ticks.count(), 5) << "the run timer stood still while the report was open";
}

TEST_F(RunTest, StartAndStopToggleTheFlagAndTheCaptionOnly) {
    Button("StartStopButton")->click();
    EXPECT_TRUE(F().Running());
    EXPECT_EQ(Button("StartStopButton")->text(), "Stopp");
    EXPECT_EQ(F().ProgramCounter(), 1); // the click steps nothing
    Tick();
    Tick();
    Tick();
    EXPECT_EQ(Count(1)->text(), "2");
    EXPECT_EQ(F().ProgramCounter(), 2);

    Button("StartStopButton")->click();
    EXPECT_FALSE(F().Running());
    EXPECT_EQ(Button("StartStopButton")->text(), "Start");
    Tick();
    // This tick came after the stop, so the jmp of row 2 has not run yet. It runs with the first
    // tick after the next start, which leads back to row 1 with the count still 2.
    EXPECT_EQ(F().ProgramCounter(), 2);

    Button("StartStopButton")->click(); // goes on where it stood
    Tick();
    EXPECT_EQ(F().ProgramCounter(), 1);
    EXPECT_EQ(Count(1)->text(), "2");
}

TEST_F(RunTest, SingleStepWhileRunningAddsOneStep) {
    Button("StartStopButton")->click();
    Tick();
    Button("StepButton")->click();
    Tick();
    // The single step takes the jmp between two ticks: inc, jmp, inc. The ticks alone would leave
    // 1 match and row 1 as the next.
    EXPECT_EQ(Count(1)->text(), "2");
    EXPECT_EQ(F().ProgramCounter(), 2);
    EXPECT_TRUE(F().Running());
}

TEST_F(RunTest, StpAndResetKeepTheRunGoing) {
    SetRow(2, "stp", "");
    Button("StartStopButton")->click();
    // The first tick adds a match; the other four run stp, which stays on row 2 without switching
    // the run off.
    for (int i = 0; i < 5; ++i)
        Tick();
    EXPECT_EQ(F().ProgramCounter(), 2);
    EXPECT_EQ(Count(1)->text(), "1");
    EXPECT_EQ(Button("StartStopButton")->text(), "Stopp");

    Button("ResetButton")->click();
    EXPECT_TRUE(F().Running());
    EXPECT_EQ(Button("StartStopButton")->text(), "Stopp");
    Tick();
    // One match and not two: the reset has emptied the register and gone back to row 1, whose inc
    // this tick ran.
    EXPECT_EQ(Count(1)->text(), "1");
    EXPECT_EQ(F().ProgramCounter(), 2);

    // A later row changed during the run takes effect when the run reaches it.
    SetRow(2, "jmp", "1");
    Tick();
    Tick();
    EXPECT_EQ(Count(1)->text(), "2");
}

TEST_F(RunTest, TheRealTimerRunsTheProgram) {
    Button("StartStopButton")->click();
    // Nothing calls Tick() here: qWait() handles events, so the steps come from the window's own
    // timer.
    QTest::qWait(800);
    EXPECT_GT(Count(1)->text().toInt(), 0);
    Button("StartStopButton")->click();
    // Events already under way are handled before the count is noted. At an interval of 55 the 300
    // ms after it hold about five ticks, enough to show a run that went on.
    QTest::qWait(100);
    const QString stopped = Count(1)->text();
    QTest::qWait(300);
    EXPECT_EQ(Count(1)->text(), stopped);
}

TEST_F(RunTest, ScrollBarSetsTheIntervalOnRealChangesOnly) {
    QScrollBar* bar = SpeedBar();
    // One click on the right arrow, as a pupil gives it.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 4, bar->height() / 2));
    // The arrow adds 20 to the starting value of 100, and the value becomes the interval in
    // milliseconds. The two clicks on the left arrow then lead from 120 to 80.
    EXPECT_EQ(bar->value(), 120);
    EXPECT_EQ(Timer()->interval(), 120);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(3, bar->height() / 2));
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(3, bar->height() / 2));
    EXPECT_EQ(bar->value(), 80);
    EXPECT_EQ(Timer()->interval(), 80);

    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_End);
    EXPECT_EQ(Timer()->interval(), 1000);
    QTest::keyClick(bar, Qt::Key_Home);
    EXPECT_EQ(Timer()->interval(), 50);
    QSignalSpy changes(bar, &QScrollBar::valueChanged);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    // The bar is already at its minimum of 50, so the step changes nothing and the signal does not
    // come.
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(Timer()->interval(), 50);
}

TEST_F(RunTest, SpeedBarMovesByTheClassicRulesWithKeysMouseAndWheel) {
    QScrollBar* bar = SpeedBar();
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Horizontal;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.pageStep = bar->pageStep();
    option.singleStep = bar->singleStep();
    // The parts of the track left and right of the thumb depend on where the thumb is, so the
    // value goes into the option before the style is asked.
    const auto centre = [&](QStyle::SubControl part, int value) {
        option.sliderPosition = option.sliderValue = value;
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar).center();
    };
    // The key goes to the window and reaches the bar through the focus, hence the setFocus()
    // before the loop. The action runs after this lambda has returned, so k is copied, as are part
    // and eighths below.
    const auto key = [&](Qt::Key k) { return [&, k] { QTest::keyClick(F().windowHandle(), k); }; };
    const auto click = [&](QStyle::SubControl part) {
        // The place is worked out when the action runs, after the loop has set the start value,
        // and then turned into window coordinates.
        return [&, part] {
            QTest::mouseClick(F().windowHandle(), Qt::LeftButton, {},
                              bar->mapTo(&F(), centre(part, bar->value())));
        };
    };
    // Turns of the wheel in eighths of a degree, a notch being 120: fine wheels and touch pads
    // turn by less.
    const auto turns = [&](std::vector<int> eighths) {
        return [&, eighths] {
            const QPointF at(bar->width() / 2.0, bar->height() / 2.0);
            // Each turn is an event of its own: {40, 40, 40} makes a full notch only when the bar
            // adds the three up.
            for (const int turn : eighths) {
                QWheelEvent event(at, bar->mapToGlobal(at), QPoint(), QPoint(0, turn), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(bar, &event);
            }
        };
    };
    const auto wheel = [&](int notches) { return turns({120 * notches}); };
    // Arrows and notches move by 20 and pages by 100, within 50 and 1000: Page Up from 120 would
    // give 20 and stops at 50. Half a notch there and back must not move the bar even for a
    // moment, as the check of the signals shows.
    const struct {
        const char* name;
        int start;
        std::function<void()> action;
        int expected;
    } cases[] = {
        {"Left", 500, key(Qt::Key_Left), 480},
        {"Up", 500, key(Qt::Key_Up), 480},
        {"Right", 500, key(Qt::Key_Right), 520},
        {"Down", 500, key(Qt::Key_Down), 520},
        {"Right after Home", 50, key(Qt::Key_Right), 70},
        {"Left after End", 1000, key(Qt::Key_Left), 980},
        {"Left at the left end", 50, key(Qt::Key_Left), 50},
        {"Page Up", 500, key(Qt::Key_PageUp), 400},
        {"Page Down", 500, key(Qt::Key_PageDown), 600},
        {"Page Up near the end", 120, key(Qt::Key_PageUp), 50},
        {"Home", 500, key(Qt::Key_Home), 50},
        {"End", 500, key(Qt::Key_End), 1000},
        {"left arrow button", 500, click(QStyle::SC_ScrollBarSubLine), 480},
        {"right arrow button", 500, click(QStyle::SC_ScrollBarAddLine), 520},
        {"track left of the thumb", 500, click(QStyle::SC_ScrollBarSubPage), 400},
        {"track right of the thumb", 500, click(QStyle::SC_ScrollBarAddPage), 600},
        {"wheel away from the user", 500, wheel(1), 480},
        {"wheel towards the user", 500, wheel(-1), 520},
        {"two notches away", 500, wheel(2), 460},
        {"three thirds of a notch away", 500, turns({40, 40, 40}), 480},
        {"half a notch there and back", 500, turns({60, -60}), 500},
        {"four quarters towards the user", 500, turns({-30, -30, -30, -30}), 520},
        {"left arrow button at the left end", 50, click(QStyle::SC_ScrollBarSubLine), 50},
        {"right arrow button at the right end", 1000, click(QStyle::SC_ScrollBarAddLine), 1000},
    };
    bar->setFocus();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bar->setValue(c.start);
        // Made after setValue(), so that it sees only the changes of the action.
        QSignalSpy changes(bar, &QScrollBar::valueChanged);
        c.action();
        EXPECT_EQ(bar->value(), c.expected);
        EXPECT_EQ(Timer()->interval(), c.expected);
        // An action that moves nothing calls no handler.
        EXPECT_EQ(changes.isEmpty(), c.expected == c.start);
    }
}

TEST_F(RunTest, AnUnchangedIntervalDoesNotRestartTheTimer) {
    // Before the bar is touched the interval is 55: moving the bar to 55 keeps the timer's
    // schedule, which is overdue after a pause without events.
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    // The bar stood at 100, so its value does change and its signal comes, though the timer has 55
    // already. A restart would leave about 55 ms, over the 30 allowed, while an overdue timer has
    // 0 left.
    SpeedBar()->setValue(55);
    EXPECT_EQ(Timer()->interval(), 55);
    EXPECT_LT(Timer()->remainingTime(), 30);
    SpeedBar()->setValue(75);
    // A new interval does start the timer afresh, with about 75 ms to go.
    EXPECT_GT(Timer()->remainingTime(), 50);
}

TEST_F(RunTest, AFailingRowIsReportedOnceAndLeavesTimeToStop) {
    SetRow(2, "", "");
    Button("StartStopButton")->click();
    Tick(); // row 1
    const ShownBox first = CatchBox([&] { Tick(); });
    ASSERT_TRUE(first.shown);
    EXPECT_EQ(first.text, "'' is not a valid integer value.");
    // The failing row is not passed over: it stays the next to run, and the run stays switched on.
    EXPECT_EQ(F().ProgramCounter(), 2);
    EXPECT_TRUE(F().Running());
    EXPECT_EQ(Button("StartStopButton")->text(), "Stopp");

    // Right after the report the ticks step no more, so "Stopp" can be reached in time.
    const ShownBox again = CatchBox([&] { Tick(); });
    EXPECT_FALSE(again.shown);
    Button("StartStopButton")->click();
    EXPECT_EQ(Button("StartStopButton")->text(), "Start");
}

TEST_F(RunTest, TicksDoNotStackReportsWhileOneIsOpen) {
    // With x as its target the row fails at each step, whether the button or a tick makes it.
    SetRow(1, "jmp", "x");
    Button("StartStopButton")->click();
    int boxes = 0;
    const ShownBox box =
        CatchBox([&] { Button("StepButton")->click(); },
                 [&] {
                     // The real timer ticks meanwhile; none of its ticks may open a second box.
                     QTest::qWait(400);
                     // Only visible boxes count, as a closed one may still be among the top-level
                     // widgets.
                     const QWidgetList windows = QApplication::topLevelWidgets();
                     boxes = int(std::count_if(windows.begin(), windows.end(), [](QWidget* w) {
                         return qobject_cast<QMessageBox*>(w) && w->isVisible();
                     }));
                 });
    ASSERT_TRUE(box.shown);
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(F().Running());
}

TEST_F(RunTest, TicksStepAgainOnceTheGraceIsOver) {
    SetRow(1, "jmp", "x");
    Button("StartStopButton")->click();
    ASSERT_TRUE(CatchBox([&] { Tick(); }).shown);
    // qWait() takes milliseconds; the 300 on top carry the wait well past the end of the grace.
    QTest::qWait(int(RunControl::kGrace.count()) + 300);
    // Nobody has mended row 1, so a second report proves that the tick made a step.
    EXPECT_TRUE(CatchBox([&] { Tick(); }).shown);
}

TEST_F(RunTest, StartInTheInitialStateRunsTheStpOfRowOneAgainAndAgain) {
    SetRow(1, "stp", "");
    // Takes back the program that SetUp() wrote, so that only the stp of row 1 is left to run.
    SetRow(2, "", "");
    Button("StartStopButton")->click();
    EXPECT_EQ(Button("StartStopButton")->text(), "Stopp");
    // A deep copy, which later painting on the box cannot change along with it.
    const QImage box = Box(1)->Image().copy();
    for (int tick = 0; tick < 5; ++tick) {
        PointerEllipse()->move(0, 0); // so that each tick must place the pointer again
        Tick();
        EXPECT_EQ(F().ProgramCounter(), 1);
        EXPECT_EQ(PointerEllipse()->pos(), QPoint(170, 5));
    }
    for (int reg = 1; reg <= kRegisters; ++reg)
        EXPECT_EQ(Count(reg)->text(), "0");
    EXPECT_EQ(Box(1)->Image(), box);
    EXPECT_EQ(Cell(InstructionCell(1))->text(), "stp");
    EXPECT_EQ(Button("StartStopButton")->text(), "Stopp");
    EXPECT_TRUE(F().Running());
}
