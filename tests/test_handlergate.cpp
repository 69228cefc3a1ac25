// SPDX-License-Identifier: GPL-3.0-or-later
// The gate through which every handler of the window is entered.
#include "Exceptions.h"
#include "HandlerGate.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace zindel;

namespace {

// Notes what it is asked to show, and tells the listener as a real report box does.
class NotingReport : public FailureReport {
public:
    // The report opens and closes within this one call, so the listener hears one of each per
    // failure. Comparing its counters with the size of shown therefore tells whether a failure was
    // reported twice or a report was left open.
    void ReportFailure(const Exception& failure, ReportListener& listener) override {
        listener.ReportOpened();
        shown.push_back(failure.Message());
        listener.ReportClosed();
    }
    std::vector<std::string> shown;
};

class CountingListener : public ReportListener {
public:
    void ReportOpened() override { ++opened; }
    void ReportClosed() override { ++closed; }
    int opened = 0, closed = 0;
};

// The report and the listener stand before the gate because members are initialised in the order
// of their declaration, and the gate is built from both.
class GateTest : public ::testing::Test {
protected:
    NotingReport report;
    CountingListener listener;
    HandlerGate gate{report, listener};
    std::vector<std::string> order;

    // A handler that an event sets off: it comes to the gate once the event is handled.
    void PostHandler(const std::string& name) {
        // A timer of 0 ms fires only when events are next processed, never inside this call. The
        // gate is the timer's context, so the timer dies with it. Both lambdas copy the name,
        // since the argument is gone by the time they run.
        QTimer::singleShot(
            0, &gate, [this, name] { gate.Dispatch([this, name] { order.push_back(name); }); });
    }
};

} // namespace

TEST_F(GateTest, AHandlerRunsAtOnceAndAnyFailureOfItIsReportedOnce) {
    gate.Dispatch([&] { order.push_back("ran"); });
    EXPECT_EQ(order, std::vector<std::string>{"ran"});
    gate.Dispatch([] { throw EConvertError("'x' is not a valid integer value"); });
    // An exception from outside the program's own hierarchy is shown too, but behind the prefix
    // "Unerwarteter Fehler: ", while the EConvertError above appears with its bare message.
    gate.Dispatch([] { throw std::runtime_error("kaputt"); });
    EXPECT_EQ(report.shown, (std::vector<std::string>{"'x' is not a valid integer value",
                                                      "Unerwarteter Fehler: kaputt"}));
    EXPECT_EQ(listener.opened, 2);
    EXPECT_EQ(listener.closed, 2);
}

TEST_F(GateTest, HandlersSetOffWhileATickLetsEventsThroughRunOnceTheTickHasReturned) {
    gate.Tick([&] {
        PostHandler("first");
        PostHandler("second");
        // Both timers fire here, inside the tick, so their calls to Dispatch reach a busy gate and
        // are held back. If they ran at once, "first" would stand before "tick ends".
        gate.LetPendingEventsThrough();
        order.push_back("tick ends");
    });
    // The return of Tick does not run the held handlers either; that takes another round of
    // events.
    EXPECT_EQ(order, std::vector<std::string>{"tick ends"});
    QCoreApplication::processEvents();
    EXPECT_EQ(order, (std::vector<std::string>{"tick ends", "first", "second"}));

    // Once the tick is over, a handler runs at once again.
    gate.Dispatch([&] { order.push_back("later"); });
    EXPECT_EQ(order.back(), "later");
}

TEST_F(GateTest, ATicksFailureEndsItAndIsReportedOnceRightAfterIt) {
    // The exception does not leave Tick. It is kept until events are processed, which is why the
    // report is still empty on the next line.
    gate.Tick([] { throw EConvertError("'' is not a valid integer value"); });
    EXPECT_TRUE(report.shown.empty()) << "reported inside the tick";
    QCoreApplication::processEvents();
    EXPECT_EQ(report.shown, std::vector<std::string>{"'' is not a valid integer value"});
    QCoreApplication::processEvents();
    EXPECT_EQ(report.shown.size(), 1u);
    EXPECT_EQ(listener.opened, 1);
}

TEST_F(GateTest, AHeldHandlerThatFailsIsReportedAndTheOthersStillRun) {
    gate.Tick([&] {
        // This handler is posted first, so its failure comes while the other one still waits
        // behind it.
        QTimer::singleShot(0, &gate, [this] { gate.Dispatch([] { throw EInOutError(2); }); });
        PostHandler("after the failure");
        gate.LetPendingEventsThrough();
    });
    QCoreApplication::processEvents();
    EXPECT_EQ(report.shown, std::vector<std::string>{"File not found"});
    EXPECT_EQ(order, std::vector<std::string>{"after the failure"});
}
