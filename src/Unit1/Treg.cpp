// SPDX-License-Identifier: GPL-3.0-or-later
#include "Treg.h"

#include <QPainter>

namespace zindel {

TImage::TImage(QWidget* parent) : QWidget(parent) {}

QImage TImage::Image() const {
    if (picture_.IsEmpty())
        return {};
    return QImage(reinterpret_cast<const uchar*>(picture_.Pixels()), picture_.Width(),
                  picture_.Height(), picture_.Width() * 4, QImage::Format_RGB32);
}

void TImage::SetPicture(const zindel::Picture& picture) {
    picture_ = picture;
    update();
}

void TImage::paintEvent(QPaintEvent*) {
    QPainter(this).drawImage(0, 0, Image());
}

} // namespace zindel
