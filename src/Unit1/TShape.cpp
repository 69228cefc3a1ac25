// SPDX-License-Identifier: GPL-3.0-or-later
#include "TShape.h"

#include "BoxPainting.h"
#include "Treg.h"

#include <QPainter>

namespace zindel {

// Paints a figure into a picture kept between paint events and made anew when the widget's size
// differs from it.
TShape::TShape(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TShape::paintEvent(QPaintEvent*) {
    if (picture_.Width() != width() || picture_.Height() != height())
        picture_ = FigurePicture(width(), height(), ellipse_ ? Figure::Ellipse : Figure::Rectangle,
                                 brushColor_.rgba());
    // Unlike ImageOf's default format, this one makes the alpha count.
    QPainter(this).drawImage(0, 0, ImageOf(picture_, QImage::Format_ARGB32));
}

} // namespace zindel
