// SPDX-License-Identifier: GPL-3.0-or-later
#include "TShape.h"

#include "BoxPainting.h"

#include <QImage>
#include <QPainter>

namespace zindel {

TShape::TShape(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TShape::paintEvent(QPaintEvent*) {
    if (picture_.Width() != width() || picture_.Height() != height())
        picture_ = FigurePicture(width(), height(), ellipse_ ? Figure::Ellipse : Figure::Rectangle,
                                 brushColor_.rgba());
    if (picture_.IsEmpty())
        return;
    QPainter(this).drawImage(0, 0,
                             QImage(reinterpret_cast<const uchar*>(picture_.Pixels()),
                                    picture_.Width(), picture_.Height(), picture_.Width() * 4,
                                    QImage::Format_ARGB32));
}

} // namespace zindel
