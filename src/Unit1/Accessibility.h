// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Machine.h"
#include "RunControl.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <string_view>

class QMenu;
class QPushButton;
class QScrollBar;
class QWidget;

namespace zindel {

class TEdit;
class Treg;

// The words of the wording module, as the widgets hold them.
QString Words(std::string_view utf8);

// The window for assistive technology: names for the controls, a description on the cells of
// the pointer's row, and spoken announcements of what a step or a click changed. It adds
// names, values and events only, never a pixel.
//
// A screen reader speaks a changed name or description only for the control that has the
// focus. What changes elsewhere (the pointer after "Einzelschritt", a register during a run)
// is announced through a notification, which the reader speaks wherever the focus is.
//
// It follows the machine as one of its observers and reads the counts from it.
class WindowAccessibility : public QObject, public MachineObserver {
    Q_OBJECT

public:
    // The window's controls; those it has not made (a failure while it was made) are null.
    struct Controls {
        std::array<Treg*, kRegisters> boxes;
        std::array<QPushButton*, kRegisters> numberButtons;
        std::array<QPushButton*, kRegisters> countButtons;
        std::array<TEdit*, kCells> cells;
        QMenu* opcodeMenu;
        QScrollBar* speed;
        QScrollBar* gridScrollBar;
    };

    // Names every control; a child of the window.
    WindowAccessibility(const Machine& machine, const RunControl& run, const Controls& controls,
                        QWidget& window);

    void RegisterChanged(int reg, std::int32_t from, std::int32_t to, Cause cause) override;
    // A step of a run announces only a new row; a single step or a reset every move.
    void PointerMoved(int row) override;
    void NameHelpPanel(QWidget& memo);

    // A register's count, as a box's accessible text reads it.
    std::int32_t Count(int reg) const { return machine_.Register(reg); }

    // The notification that speaks the announcements, and the last one.
    QObject& Announcer() { return *announcer_; }
    const QString& Announcement() const { return announcement_; }

private:
    void Announce(const QString& part);
    void DescribePointerRow(int row, const QString& description);

    const Machine& machine_;
    const RunControl& run_;
    Controls controls_;
    QObject* announcer_;
    QStringList pending_; // parts announced together once the handler returns
    QString announcement_;
    int pointerRow_ = 0;
};

// Interfaces for the window's own kinds of control; installed once, before the first window.
void InstallAccessibleInterfaces();

} // namespace zindel
