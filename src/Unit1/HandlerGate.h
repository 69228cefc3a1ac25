// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Failures.h"

#include <QObject>

#include <functional>
#include <vector>

namespace zindel {

// The one way into the window's event handlers. A handler runs through the failure boundary,
// so its failure goes to the report and never into the toolkit's event dispatch.
//
// A tick of the run timer lets the pending events through before it returns. A handler that
// one of them sets off waits until the tick has returned: a dialog or report box that it opened
// would otherwise hold the tick, and with it the run timer, which does not fire again while its
// own handler runs. The tick's own failure is reported right after the tick as well.
class HandlerGate : public QObject {
    Q_OBJECT

public:
    HandlerGate(FailureReport& report, ReportListener& listener, QObject* parent = nullptr);

    // Runs handler now, or once the tick that lets events through has returned.
    void Dispatch(std::function<void()> handler);

    // Runs a tick of the run timer; what it set off follows once it has returned.
    void Tick(const std::function<void()>& tick);

    // For the tick: handles every pending event, handlers that they set off held back.
    void LetPendingEventsThrough();

private:
    FailureReport& report_;
    ReportListener& listener_;
    bool lettingEventsThrough_ = false;
    std::vector<std::function<void()>> held_;
};

} // namespace zindel
