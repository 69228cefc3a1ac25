#pragma once

#include "Exceptions.h"
#include "Machine.h"

#include <QString>

#include <exception>

namespace zindel {

// The application title: the task-bar name and the title of every report. Read afresh for
// each report.
QString& ApplicationTitle();

// Reports pause a run: the gate learns when a report opens and closes.
RunGate& ReportGate();

// Shows a failure in an application-modal box: its message with a period, the application
// title, one "OK" button and the stop icon. Shows nothing for EAbort.
void ReportFailure(const Exception& failure);

// Reports the exception being handled: one of the family as it is; a lack of memory or any
// other exception as a failure of the family with a German message. Call it in a catch block.
void ReportCurrentFailure();

// The one boundary of the failure family: every event handler is entered through it, so no
// exception ever leaves a slot.
template <class Handler> void Guarded(Handler&& handler) {
    try {
        handler();
    } catch (...) {
        ReportCurrentFailure();
    }
}

// The text of the box for a failure during start-up that no handler reports.
QString ApplicationErrorText(const QString& className, const QString& module, const void* where,
                             const QString& message);

// Shows that box, titled "Application Error", and returns when it is closed.
void ShowApplicationError(const std::exception& failure, const QString& module);

} // namespace zindel
