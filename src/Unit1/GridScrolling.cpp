// SPDX-License-Identifier: GPL-3.0-or-later
#include "GridScrolling.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace zindel {

GridScrolling::GridScrolling(QScrollArea* grid, QObject* parent) : QObject(parent), grid_(grid) {
    grid->installEventFilter(this);
    grid->viewport()->installEventFilter(this);
    grid->verticalScrollBar()->installEventFilter(this);
}

void GridScrolling::Watch(QWidget* cell) {
    cell->installEventFilter(this);
}

bool GridScrolling::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Wheel:
        return watched == grid_->viewport() || watched == grid_->verticalScrollBar();
    case QEvent::KeyPress:
        // A key that a cell did not use comes to the grid, which would scroll by it.
        return watched == grid_;
    case QEvent::FocusIn:
        if (watched != grid_ && watched->isWidgetType())
            ShowWhole(static_cast<QWidget*>(watched));
        return false;
    default:
        return false;
    }
}

// The whole cell, not only its text cursor.
void GridScrolling::ShowWhole(const QWidget* cell) {
    QScrollBar* bar = grid_->verticalScrollBar();
    const int top = cell->mapTo(grid_->widget(), QPoint(0, 0)).y();
    const int bottom = top + cell->height();
    if (top < bar->value())
        bar->setValue(top);
    else if (bottom > bar->value() + grid_->viewport()->height())
        bar->setValue(bottom - grid_->viewport()->height());
}

} // namespace zindel
