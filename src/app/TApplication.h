// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Failures.h"

#include <QPointer>
#include <QString>
#include <QTranslator>
#include <QWidget>

#include <exception>

namespace zindel {

// The application object: what start-up settles before the window is made, the title, and
// the one place where failures are shown. Make it once the toolkit's application exists.
class TApplication : public FailureReport {
public:
    TApplication();

    // The name under which the desktop lists the program, and the title of every report.
    const QString& Title() const { return title_; }
    void SetTitle(const QString& title);

    // The window over which reports are shown.
    void SetMainForm(const QWidget* form) { mainForm_ = form; }

    // Shows a failure in an application-modal box: its message with a period, the title, one
    // "OK" button and the stop icon. Shows nothing for EAbort.
    void ReportFailure(const Exception& failure, ReportListener& listener) override;

    // A failure during start-up that no handler reports: a box titled "Application Error",
    // shown until it is closed.
    static void ShowApplicationError(const std::exception* failure, const QString& module);
    static QString ApplicationErrorText(const QString& className, const QString& module,
                                        const void* where, const QString& message);

private:
    QString title_;
    QPointer<const QWidget> mainForm_;
    QTranslator toolkitTexts_;
};

} // namespace zindel
