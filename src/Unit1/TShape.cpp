// SPDX-License-Identifier: GPL-3.0-or-later
#include "TShape.h"

#include "TCanvas.h"

#include <QPainter>

namespace zindel {

TShape::TShape(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TShape::paintEvent(QPaintEvent*) {
    if (picture_.size() != size()) {
        picture_ = QImage(size(), QImage::Format_ARGB32);
        picture_.fill(Qt::transparent);
        TCanvas canvas(picture_);
        canvas.BrushColor = brushColor_;
        if (ellipse_)
            canvas.Ellipse(0, 0, width(), height());
        else
            canvas.Rectangle(0, 0, width(), height());
    }
    QPainter(this).drawImage(0, 0, picture_);
}

} // namespace zindel
