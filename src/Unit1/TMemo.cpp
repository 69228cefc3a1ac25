// SPDX-License-Identifier: GPL-3.0-or-later
#include "TMemo.h"

#include "FocusStyle.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>

#include <algorithm>

namespace zindel {

namespace {

// Keeps what is inserted within kLongest characters: pasted or dropped data, typed keys and input
// method commits are each measured against Room, and what exceeds it is cut off. Data without
// formats is turned away first.
bool HoldsData(const QMimeData* source) {
    return source && !source->formats().isEmpty();
}

} // namespace

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {}

// The panel shows its focus as every control of the window does, inside its frame.
void TMemo::paintEvent(QPaintEvent* event) {
    QPlainTextEdit::paintEvent(event);
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        QPainter painter(viewport());
        // The ring is drawn two pixels inside the rectangle given, so widening that by two puts it
        // right at the viewport's edge.
        PaintFocusMark(painter, viewport()->rect().adjusted(-2, -2, 2, 2),
                       palette().color(QPalette::Base));
    }
}

int TMemo::Room() const {
    const QTextCursor cursor = textCursor();
    // The document counts one more character than it holds: the end of its last paragraph.
    const int held = document()->characterCount() - 1;
    // An insertion replaces the selection, so selected characters count as free: with 32760 held
    // and 10 of them selected, 18 may come. The floor of zero covers a longer text set by
    // setPlainText.
    return std::max(0, kLongest - held + (cursor.selectionEnd() - cursor.selectionStart()));
}

bool TMemo::canInsertFromMimeData(const QMimeData* source) const {
    return HoldsData(source) && QPlainTextEdit::canInsertFromMimeData(source);
}

void TMemo::insertFromMimeData(const QMimeData* source) {
    if (!HoldsData(source))
        return;
    if (!source->hasText() || source->text().size() <= Room()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    textCursor().insertText(source->text().left(Room()));
    ensureCursorVisible();
}

void TMemo::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    const bool inserts = !text.isEmpty() && text.front().isPrint() &&
                         !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    const bool breaksLine = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Return carries no printable text, so it is tested by its key; it needs room for one
    // character, the paragraph end.
    if ((inserts && text.size() > Room()) || (breaksLine && Room() == 0)) {
        textCursor().insertText(text.left(inserts ? Room() : 0));
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TMemo::inputMethodEvent(QInputMethodEvent* event) {
    if (event->commitString().size() > Room())
        event->setCommitString(event->commitString().left(Room()));
    QPlainTextEdit::inputMethodEvent(event);
}

} // namespace zindel
