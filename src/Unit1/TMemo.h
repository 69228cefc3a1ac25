#pragma once

#include <QPlainTextEdit>

namespace zindel {

// The help panel's multi-line text field.
//
// On X11 an empty clipboard still hands out clipboard data, with no formats at all, and the
// toolkit's text control reads the first format of such data without looking: a paste (the
// keys, the middle button, a drop) would end the program. Data without a format holds
// nothing to insert.
class TMemo : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TMemo(QWidget* parent);

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};

} // namespace zindel
