// SPDX-License-Identifier: GPL-3.0-or-later
#include "TEdit.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

#include <limits>

namespace zindel {

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
    setMaxLength(std::numeric_limits<int>::max());
    // Typed or pasted, a text too long to edit goes beside the field as a loaded one does.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.size() > kLongestEditable)
            SetText(text);
    });
}

void TEdit::SetText(const QString& text) {
    if (text.size() <= kLongestEditable) {
        whole_ = QString();
        setReadOnly(false);
        setText(text);
        return;
    }
    whole_ = text;
    setReadOnly(true);
    setText(text.left(kShownOfLonger) + QChar(0x2026)); // an ellipsis: there is more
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
