// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QScrollArea;
class QWidget;

namespace zindel {

// The grid scrolls by its bar and to a focused cell, and by nothing else: not by the keys that
// a cell leaves unused, and not by the wheel.
class GridScrolling : public QObject {
    Q_OBJECT

public:
    GridScrolling(QScrollArea* grid, QObject* parent);

    // A cell is brought into view, whole, when it receives the focus.
    void Watch(QWidget* cell);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowWhole(const QWidget* cell);

    QScrollArea* grid_;
};

} // namespace zindel
