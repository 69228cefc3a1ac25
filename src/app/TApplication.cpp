// SPDX-License-Identifier: GPL-3.0-or-later
#include "TApplication.h"

#include "Dialogs.h"
#include "FocusStyle.h"
#include "TextCrossing.h"

#include "zindel.xpm"

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QSettings>
#include <QWindow>

namespace zindel {

namespace {

// The box with the stop icon, centred over a window when one is given.
class StopBox : public QMessageBox {
public:
    StopBox(const QString& title, const QString& text, const QWidget* over)
        : QMessageBox(QMessageBox::Critical, title, text, QMessageBox::Ok), over_(over) {
        setTextFormat(Qt::PlainText);
        setWindowModality(Qt::ApplicationModal);
        // Over the window without becoming its child: the window manager keeps the box above
        // that window.
        if (over_ && over_->windowHandle()) {
            winId();
            windowHandle()->setTransientParent(over_->windowHandle());
        }
    }

protected:
    // The toolkit places a dialog before its frame is known and on X11 lands it a frame's
    // height too high. Once the box has its size, its inside is centred over the window's,
    // before the box is shown.
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        if (over_ && windowHandle())
            windowHandle()->setPosition(
                over_->mapToGlobal(QPoint(0, 0)) +
                QPoint((over_->width() - width()) / 2, (over_->height() - height()) / 2));
    }

private:
    const QWidget* over_;
};

void ShowStopBox(const QString& title, const QString& text, const QWidget* over = nullptr) {
    StopBox box(title, text, over);
    ExecModal(box);
}

} // namespace

TApplication::TApplication() {
    // The same look on every desktop, whatever style it prefers: the row pitch follows from it.
    QApplication::setStyle(new FocusStyle);
    // The toolkit's file dialog keeps a history in the user's settings. The program keeps
    // nothing between runs, so settings are read from and written to a place that cannot be.
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        for (const auto scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, QStringLiteral("/dev/null"));
    // The interface is German, the toolkit's own dialogs and menus included.
    if (toolkitTexts_.load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&toolkitTexts_);
    QApplication::setDesktopFileName(QStringLiteral("io.github.zindel_team.zindel"));
    QApplication::setWindowIcon(QIcon(QPixmap(zindel_xpm)));
}

void TApplication::SetTitle(const QString& title) {
    title_ = title;
    QApplication::setApplicationName(title);
}

void TApplication::ReportFailure(const Exception& failure, ReportListener& listener) {
    // A button held down while a step failed would otherwise stay pressed behind the box.
    if (QWidget* grabber = QWidget::mouseGrabber()) {
        grabber->releaseMouse();
        if (auto* button = qobject_cast<QAbstractButton*>(grabber))
            button->setDown(false);
    }
    if (dynamic_cast<const EAbort*>(&failure))
        return;
    // A message quoting a stray line of megabytes would take the box minutes to lay out, and
    // nobody reads that much: its start stands for it.
    constexpr qsizetype kLongestShown = 1000;
    QString message = ToQString(failure.Message());
    if (message.size() > kLongestShown)
        message = message.left(kLongestShown) + QChar(0x2026);
    listener.ReportOpened();
    ShowStopBox(title_, message + QLatin1Char('.'), mainForm_);
    listener.ReportClosed();
}

QString TApplication::ApplicationErrorText(const QString& className, const QString& module,
                                           const void* where, const QString& message) {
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

void TApplication::ShowApplicationError(const std::exception* failure, const QString& module) {
    const auto* own = dynamic_cast<const Exception*>(failure);
    const QString className =
        own ? QString::fromLatin1(own->ClassName()) : QStringLiteral("Exception");
    const QString message = own       ? ToQString(own->Message())
                            : failure ? QString::fromLocal8Bit(failure->what())
                                      : QString();
    ShowStopBox(QStringLiteral("Application Error"),
                ApplicationErrorText(className, module, failure, message));
}

} // namespace zindel
