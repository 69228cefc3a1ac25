// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Machine.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>

class QLineEdit;
class QMenu;
class QPushButton;
class QScrollBar;
class QWidget;

namespace zindel {

class TForm1;

// What a screen reader says of the machine, in the words of the window. A count is spoken as
// a number of matches; one below zero as "minus", so that "-1" is not read as a dash.
QString MatchesText(const QString& caption);              // "5 Streichhölzer", "1 Streichholz"
QString RegisterBoxName(int reg, const QString& caption); // "Register 3: 5 Streichhölzer"
QString CountButtonName(int reg, const QString& caption); // and what a press does
QString PointerAnnouncement(int row);                     // "Zeiger in Zeile 3"

// The window for assistive technology: names for the controls, a description on the cells of
// the pointer's row, and spoken announcements of what a step or a click changed. It adds
// names, values and events only, never a pixel.
//
// A screen reader speaks a changed name or description only for the control that has the
// focus. What changes elsewhere (the pointer after "Einzelschritt", a register during a run)
// is announced through a notification, which the reader speaks wherever the focus is.
class WindowAccessibility : public QObject {
    Q_OBJECT

public:
    // Names every control the window has made so far.
    WindowAccessibility(TForm1& form, QScrollBar& speed);

    void RegisterChanged(int reg);
    // running: a step of a run, which announces only a new row; a single step or a reset
    // announces every move.
    void PointerMoved(int row, bool running);
    void NameHelpPanel(QWidget& memo);

    // The notification that speaks the announcements, and the last one.
    QObject& Announcer() { return *announcer_; }
    const QString& Announcement() const { return announcement_; }

private:
    void Announce(const QString& part);
    void DescribePointerRow(int row, const QString& description);

    TForm1& form_;
    QObject* announcer_;
    QStringList pending_; // parts announced together once the handler returns
    QString announcement_;
    int pointerRow_ = 0;
    std::array<QString, kRegisters> counts_; // captions as last announced
};

// Interfaces for the window's own kinds of control; installed once, before the first window.
void InstallAccessibleInterfaces();

} // namespace zindel
