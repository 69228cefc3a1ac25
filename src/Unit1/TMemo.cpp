#include "TMemo.h"

#include <QMimeData>

namespace zindel {

namespace {

bool HoldsData(const QMimeData* source) {
    return source && !source->formats().isEmpty();
}

} // namespace

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent) {}

bool TMemo::canInsertFromMimeData(const QMimeData* source) const {
    return HoldsData(source) && QPlainTextEdit::canInsertFromMimeData(source);
}

void TMemo::insertFromMimeData(const QMimeData* source) {
    if (HoldsData(source))
        QPlainTextEdit::insertFromMimeData(source);
}

} // namespace zindel
