// SPDX-License-Identifier: GPL-3.0-or-later
#include "Treg.h"

#include <QPainter>

namespace zindel {

// Wraps a picture's pixels in a QImage, four bytes to each, which TImage draws; SetPicture stores
// another and schedules a repaint.
QImage ImageOf(const Picture& picture, QImage::Format format) {
    // The null image given here draws nothing.
    if (picture.IsEmpty())
        return {};
    return QImage(reinterpret_cast<const uchar*>(picture.Pixels()), picture.Width(),
                  picture.Height(), picture.Width() * 4, format);
}

TImage::TImage(QWidget* parent) : QWidget(parent) {}

void TImage::SetPicture(const zindel::Picture& picture) {
    picture_ = picture;
    update();
}

void TImage::paintEvent(QPaintEvent*) {
    QPainter(this).drawImage(0, 0, Image());
}

} // namespace zindel
