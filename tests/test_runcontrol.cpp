// Run control through its handlers and through the real timer.
#include "WindowFixture.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <thread>

using namespace zindel;

namespace {

class RunTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        SetRow(1, "inc", "1");
        SetRow(2, "jmp", "1");
    }
};

} // namespace

TEST_F(RunTest, StartAndStopToggleTheFlagAndTheCaptionOnly) {
    F().ui.Button4->click();
    EXPECT_TRUE(F().machine.Running);
    EXPECT_EQ(F().ui.Button4->text(), "Stopp");
    EXPECT_EQ(F().machine.ProgramCounter, 1); // the click steps nothing
    Tick();
    Tick();
    Tick();
    EXPECT_EQ(Count(1)->text(), "2");
    EXPECT_EQ(F().machine.ProgramCounter, 2);

    F().ui.Button4->click();
    EXPECT_FALSE(F().machine.Running);
    EXPECT_EQ(F().ui.Button4->text(), "Start");
    Tick();
    EXPECT_EQ(F().machine.ProgramCounter, 2);

    F().ui.Button4->click(); // goes on where it stood
    Tick();
    EXPECT_EQ(F().machine.ProgramCounter, 1);
    EXPECT_EQ(Count(1)->text(), "2");
}

TEST_F(RunTest, SingleStepWhileRunningAddsOneStep) {
    F().ui.Button4->click();
    Tick();
    F().ui.Button3->click();
    Tick();
    EXPECT_EQ(Count(1)->text(), "2");
    EXPECT_EQ(F().machine.ProgramCounter, 2);
    EXPECT_TRUE(F().machine.Running);
}

TEST_F(RunTest, StpAndResetKeepTheRunGoing) {
    SetRow(2, "stp", "");
    F().ui.Button4->click();
    for (int i = 0; i < 5; ++i)
        Tick();
    EXPECT_EQ(F().machine.ProgramCounter, 2);
    EXPECT_EQ(Count(1)->text(), "1");
    EXPECT_EQ(F().ui.Button4->text(), "Stopp");

    F().ui.Button6->click();
    EXPECT_TRUE(F().machine.Running);
    EXPECT_EQ(F().ui.Button4->text(), "Stopp");
    Tick();
    EXPECT_EQ(Count(1)->text(), "1");
    EXPECT_EQ(F().machine.ProgramCounter, 2);

    // A later row changed during the run takes effect when the run reaches it.
    SetRow(2, "jmp", "1");
    Tick();
    Tick();
    EXPECT_EQ(Count(1)->text(), "2");
}

TEST_F(RunTest, TheRealTimerRunsTheProgram) {
    F().ui.Button4->click();
    QTest::qWait(800);
    EXPECT_GT(Count(1)->text().toInt(), 0);
    F().ui.Button4->click();
    QTest::qWait(100);
    const QString stopped = Count(1)->text();
    QTest::qWait(300);
    EXPECT_EQ(Count(1)->text(), stopped);
}

TEST_F(RunTest, ScrollBarSetsTheIntervalOnRealChangesOnly) {
    QScrollBar* bar = F().ui.ScrollBar1;
    // One click on the right arrow, as a pupil gives it.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 4, bar->height() / 2));
    EXPECT_EQ(bar->value(), 120);
    EXPECT_EQ(F().Timer1.interval(), 120);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(3, bar->height() / 2));
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(3, bar->height() / 2));
    EXPECT_EQ(bar->value(), 80);
    EXPECT_EQ(F().Timer1.interval(), 80);

    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_End);
    EXPECT_EQ(F().Timer1.interval(), 1000);
    QTest::keyClick(bar, Qt::Key_Home);
    EXPECT_EQ(F().Timer1.interval(), 50);
    QSignalSpy changes(bar, &QScrollBar::valueChanged);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(F().Timer1.interval(), 50);
}

TEST_F(RunTest, AnUnchangedIntervalDoesNotRestartTheTimer) {
    // Before the bar is touched the interval is 55: moving the bar to 55 keeps the timer's
    // schedule, which is overdue after a pause without events.
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    F().ui.ScrollBar1->setValue(55);
    EXPECT_EQ(F().Timer1.interval(), 55);
    EXPECT_LT(F().Timer1.remainingTime(), 30);
    F().ui.ScrollBar1->setValue(75);
    EXPECT_GT(F().Timer1.remainingTime(), 50);
}

TEST_F(RunTest, AFailingRowIsReportedOnceAndLeavesTimeToStop) {
    SetRow(2, "", "");
    F().ui.Button4->click();
    Tick(); // row 1
    const ShownBox first = CatchBox([&] { Tick(); });
    ASSERT_TRUE(first.shown);
    EXPECT_EQ(first.text, "'' is not a valid integer value.");
    EXPECT_EQ(F().machine.ProgramCounter, 2);
    EXPECT_TRUE(F().machine.Running);
    EXPECT_EQ(F().ui.Button4->text(), "Stopp");

    // Right after the report the ticks step no more, so "Stopp" can be reached in time.
    const ShownBox again = CatchBox([&] { Tick(); });
    EXPECT_FALSE(again.shown);
    F().ui.Button4->click();
    EXPECT_EQ(F().ui.Button4->text(), "Start");
}

TEST_F(RunTest, TicksDoNotStackReportsWhileOneIsOpen) {
    SetRow(1, "jmp", "x");
    F().ui.Button4->click();
    int boxes = 0;
    const ShownBox box =
        CatchBox([&] { F().ui.Button3->click(); },
                 [&] {
                     // The real timer ticks meanwhile; none of its ticks may open a second box.
                     QTest::qWait(400);
                     const QWidgetList windows = QApplication::topLevelWidgets();
                     boxes = int(std::count_if(windows.begin(), windows.end(), [](QWidget* w) {
                         return qobject_cast<QMessageBox*>(w) && w->isVisible();
                     }));
                 });
    ASSERT_TRUE(box.shown);
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(F().machine.Running);
}

TEST_F(RunTest, TicksStepAgainOnceTheGraceIsOver) {
    SetRow(1, "jmp", "x");
    F().ui.Button4->click();
    ASSERT_TRUE(CatchBox([&] { Tick(); }).shown);
    QTest::qWait(int(RunGate::kGrace.count()) + 300);
    EXPECT_TRUE(CatchBox([&] { Tick(); }).shown);
}
