#include "TEdit.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

#include <limits>

namespace zindel {

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
    setMaxLength(std::numeric_limits<int>::max());
}

void TEdit::contextMenuEvent(QContextMenuEvent* event) {
    if (!hasPopupMenu_) {
        QLineEdit::contextMenuEvent(event);
        return;
    }
    // The mouse opens the menu on release; the key only without modifiers.
    if (event->reason() == QContextMenuEvent::Keyboard && event->modifiers() == Qt::NoModifier)
        emit popupRequested(mapToGlobal(QPoint(0, 0)));
    event->accept();
}

void TEdit::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    if (hasPopupMenu_ && event->button() == Qt::RightButton &&
        rect().contains(event->position().toPoint()))
        emit popupRequested(event->globalPosition().toPoint());
}

} // namespace zindel
