// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPlainTextEdit>

namespace zindel {

// The help panel's multi-line text field, which takes notes as well.
//
// On X11 an empty clipboard still hands out clipboard data, with no formats at all, and the
// toolkit's text control reads the first format of such data without looking: a paste (the
// keys, the middle button, a drop) would end the program. Data without a format holds
// nothing to insert.
//
// The toolkit lays out a wrapped paragraph anew at every change, which grows with the square of
// its length: a notes panel of megabytes would take seconds a key. The panel takes no more than
// kLongest characters; of a longer insertion, its start.
class TMemo : public QPlainTextEdit {
    Q_OBJECT

public:
    static constexpr int kLongest = 32768;

    explicit TMemo(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // Characters that may still come in place of the selection.
    int Room() const;
};

} // namespace zindel
