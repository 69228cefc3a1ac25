// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Failures.h"

#include <chrono>

namespace zindel {

// When the machine runs on: the run flag that Start and Stopp switch, and whether a tick of the
// run timer executes a step. While a failure report is open, and for a grace period after it
// closed, ticks step no more: so a row that keeps failing never stacks reports, and the pupil
// has time to click "Stopp" or correct the cell.
class RunControl : public ReportListener {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kGrace{1500};
    // The run timer's interval until the speed bar is first moved; from then on the bar's value.
    static constexpr std::chrono::milliseconds kFirstInterval{55};

    bool Running() const { return running_; }
    // Start when stopped, stop when running; gives whether the machine runs now.
    bool Toggle() { return running_ = !running_; }

    bool StepDue(Clock::time_point now = Clock::now()) const {
        return running_ && openReports_ == 0 && now >= resumeAt_;
    }

    void ReportOpened() override { ++openReports_; }
    void ReportClosed() override { ReportClosedAt(Clock::now()); }
    void ReportClosedAt(Clock::time_point now) {
        --openReports_;
        resumeAt_ = now + kGrace;
    }

private:
    bool running_ = false;
    int openReports_ = 0;
    Clock::time_point resumeAt_{};
};

} // namespace zindel
