// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How a failure that leaves an event handler reaches the one place that shows it. A host with
// a window implements the report and hands it to the window, as a class library's dispatch
// hands failures to its application object.
#include "Exceptions.h"

namespace zindel {

// Hears when a report box opens and closes.
class ReportListener {
public:
    virtual ~ReportListener() = default;
    virtual void ReportOpened() = 0;
    virtual void ReportClosed() = 0;
};

class FailureReport {
public:
    virtual ~FailureReport() = default;
    // Shows the failure and returns once the user has closed it; tells the listener when the
    // box opens and closes.
    virtual void ReportFailure(const Exception& failure, ReportListener& listener) = 0;
};

// Reports the exception being handled: one of the family as it is, a lack of memory or any
// other exception as a failure of the family with a German message. Call it in a catch block.
void ReportCurrentFailure(FailureReport& report, ReportListener& listener);

// The one boundary of the failure family: a handler entered through it never lets an
// exception out.
template <class Handler>
void Guarded(FailureReport& report, ReportListener& listener, Handler&& handler) {
    try {
        handler();
    } catch (...) {
        ReportCurrentFailure(report, listener);
    }
}

} // namespace zindel
