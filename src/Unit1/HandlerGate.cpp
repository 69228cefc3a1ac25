// SPDX-License-Identifier: GPL-3.0-or-later
#include "HandlerGate.h"

#include <QCoreApplication>
#include <QScopedValueRollback>
#include <QTimer>

#include <exception>
#include <utility>

namespace zindel {

// Runs a handler at once, or keeps it in held_ while a tick lets events through; a zero timer then
// sends the held ones back through Dispatch, in the order they came.
HandlerGate::HandlerGate(FailureReport& report, ReportListener& listener, QObject* parent)
    : QObject(parent), report_(report), listener_(listener) {}

void HandlerGate::Dispatch(std::function<void()> handler) {
    if (lettingEventsThrough_) {
        held_.push_back(std::move(handler));
        return;
    }
    Guarded(report_, listener_, handler);
}

void HandlerGate::Tick(const std::function<void()>& tick) {
    try {
        tick();
    } catch (...) {
        held_.push_back([failure = std::current_exception()] { std::rethrow_exception(failure); });
    }
    if (!held_.empty())
        QTimer::singleShot(0, this, [this] {
            // held_ is emptied before the loop, since a handler may open its own event loop, where
            // another tick can hold more.
            for (auto& handler : std::exchange(held_, {}))
                Dispatch(std::move(handler));
        });
}

void HandlerGate::LetPendingEventsThrough() {
    const QScopedValueRollback letting(lettingEventsThrough_, true);
    QCoreApplication::processEvents();
}

} // namespace zindel
