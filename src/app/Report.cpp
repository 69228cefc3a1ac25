/*
 * Turns exceptions into modal stop boxes. ReportCurrentFailure sorts the exception in flight by
 * type and hands it to ReportFailure, which shortens the message and tells the shared gate when
 * the box opens and closes. ShowApplicationError builds a longer text and leaves the gate alone.
 * Both wait in ShowStopBox until the user closes the box.
 */
#include "Report.h"

#include "Text.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QWidget>

#include <new>

namespace zindel {

QString& ApplicationTitle() {
    static QString title;
    return title;
}

RunGate& ReportGate() {
    static RunGate gate;
    return gate;
}

namespace {

void ShowStopBox(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

} // namespace

void ReportFailure(const Exception& failure) {
    // A button held down while a step failed would otherwise stay pressed behind the box.
    if (QWidget* grabber = QWidget::mouseGrabber()) {
        grabber->releaseMouse();
        if (auto* button = qobject_cast<QAbstractButton*>(grabber))
            button->setDown(false);
    }
    // Tested after the release above, so a silent abort frees a held button too.
    if (dynamic_cast<const EAbort*>(&failure))
        return;
    // A message quoting a stray line of megabytes would take the box minutes to lay out, and
    // nobody reads that much: its start stands for it.
    constexpr qsizetype kLongestShown = 1000;
    QString message = ToQString(failure.Message());
    // 1000 units pass whole; 1001 are cut to 1000 plus an ellipsis.
    if (message.size() > kLongestShown)
        message = message.left(kLongestShown) + QChar(0x2026);
    ReportGate().ReportOpened();
    ShowStopBox(ApplicationTitle(), message + QLatin1Char('.'));
    // The clock is read once the box has closed, so the gate gets the closing time.
    ReportGate().ReportClosed(RunGate::Clock::now());
}

void ReportCurrentFailure() {
    try {
        // Rethrowing lets the clauses below pick by type; bad_alloc must stand before its base,
        // std::exception.
        throw;
    } catch (const Exception& failure) {
        ReportFailure(failure);
    } catch (const std::bad_alloc&) {
        ReportFailure(Exception("Zu wenig Arbeitsspeicher"));
    } catch (const std::exception& failure) {
        ReportFailure(Exception(std::string("Unerwarteter Fehler: ") + failure.what()));
    } catch (...) {
        ReportFailure(Exception("Unerwarteter Fehler"));
    }
}

QString ApplicationErrorText(const QString& className, const QString& module, const void* where,
                             const QString& message) {
    // One arg call fills all four places in a single pass, so a "%1" inside the message stays as
    // it is. With 8-byte pointers, 0x7ffd10 becomes 00000000007FFD10.
    QString text = QStringLiteral("Exception %1 in module %2 at %3.\n%4")
                       .arg(className, module,
                            QStringLiteral("%1")
                                .arg(reinterpret_cast<quintptr>(where), 2 * int(sizeof(void*)), 16,
                                     QLatin1Char('0'))
                                .toUpper(),
                            message);
    if (!message.isEmpty() && !message.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

void ShowApplicationError(const std::exception& failure, const QString& module) {
    const auto* own = dynamic_cast<const Exception*>(&failure);
    const QString className =
        own ? QString::fromLatin1(own->ClassName()) : QStringLiteral("Exception");
    const QString message =
        own ? ToQString(own->Message()) : QString::fromLocal8Bit(failure.what());
    // The address shown is that of the exception object, not of the code that threw it.
    ShowStopBox(QStringLiteral("Application Error"),
                ApplicationErrorText(className, module, &failure, message));
}

} // namespace zindel
