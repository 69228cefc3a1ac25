// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QClipboard>
#include <QLineEdit>

namespace zindel {

// A program cell: a single-line text of any length. A cell given a popup menu opens it when
// the right mouse button is released over it, or by the context-menu key without Shift, Ctrl
// or Alt, instead of the usual edit menu.
//
// A text field lays out its whole text whenever it changes or is painted, which takes seconds
// for a line of megabytes from a stray file. So a text too long to edit, loaded or typed, is
// kept whole beside the field, which shows its start and takes no typing until a shorter text
// replaces it.
class TEdit : public QLineEdit {
    Q_OBJECT

public:
    static constexpr qsizetype kLongestEditable = 65536;
    static constexpr qsizetype kShownOfLonger = 1000;

    explicit TEdit(QWidget* parent);

    // The cell's whole text, and replacing it; use these rather than text() and setText().
    QString Text() const { return whole_.isNull() ? text() : whole_; }
    void SetText(const QString& text);

    void SetHasPopupMenu(bool on) { hasPopupMenu_ = on; }

signals:
    void popupRequested(QPoint globalPos);
    // The whole text changed, by typing, pasting, undoing or SetText.
    void cellTextChanged(const QString& text);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Puts text in place of the selection, beside the field, when the result is too long to
    // edit; gives whether it did.
    bool InsertsLong(const QString& text);
    void Paste(QClipboard::Mode mode);

    bool hasPopupMenu_ = false;
    QString whole_; // null unless the text is too long to edit
};

} // namespace zindel
