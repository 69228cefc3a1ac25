// SPDX-License-Identifier: GPL-3.0-or-later
#include "TEdit.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <limits>

namespace zindel {

namespace {

// The item of the field's own menu that pastes: the one whose text shows the paste keys.
QAction* PasteAction(const QMenu& menu) {
    const QString keys = QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction* item : menu.actions())
        if (item->text().endsWith(QLatin1Char('\t') + keys))
            return item;
    return nullptr;
}

} // namespace

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
    setMaxLength(std::numeric_limits<int>::max());
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (whole_.isNull())
            emit cellTextChanged(text);
    });
}

bool TEdit::InsertsLong(const QString& text) {
    if (isReadOnly() ||
        text.size() - selectedText().size() + this->text().size() <= kLongestEditable)
        return false;
    // The field would record every character of it to undo it; a text too long to edit goes
    // beside the field instead, as a loaded one does.
    const int at = hasSelectedText() ? selectionStart() : cursorPosition();
    SetText(this->text().left(at) + text + this->text().mid(at + selectedText().size()));
    return true;
}

void TEdit::Paste(QClipboard::Mode mode) {
    const QString text = QGuiApplication::clipboard()->text(mode);
    if (!InsertsLong(text) && !isReadOnly() && (!text.isEmpty() || hasSelectedText()))
        insert(text);
}

void TEdit::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        Paste(QClipboard::Clipboard);
        event->accept();
        return;
    }
    // Keys with Ctrl or Alt are commands (undo among them), whatever text a platform gives them.
    const bool typed = !event->text().isEmpty() && event->text().front().isPrint() &&
                       !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (typed && InsertsLong(event->text())) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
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
    emit cellTextChanged(whole_);
}

void TEdit::contextMenuEvent(QContextMenuEvent* event) {
    if (!hasPopupMenu_) {
        // The field's own menu, its paste going the same way as the keys'.
        QMenu* menu = createStandardContextMenu();
        if (QAction* paste = PasteAction(*menu)) {
            disconnect(paste, &QAction::triggered, nullptr, nullptr);
            connect(paste, &QAction::triggered, this, [this] { Paste(QClipboard::Clipboard); });
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
        event->accept();
        return;
    }
    // The mouse opens the menu on release; the key only without modifiers.
    if (event->reason() == QContextMenuEvent::Keyboard && event->modifiers() == Qt::NoModifier)
        emit popupRequested(mapToGlobal(QPoint(0, 0)));
    event->accept();
}

void TEdit::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection() &&
        InsertsLong(QGuiApplication::clipboard()->text(QClipboard::Selection))) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
    if (hasPopupMenu_ && event->button() == Qt::RightButton &&
        rect().contains(event->position().toPoint()))
        emit popupRequested(event->globalPosition().toPoint());
}

} // namespace zindel
