// SPDX-License-Identifier: GPL-3.0-or-later
#include "Treg.h"

#include <QPainter>

namespace zindel {

TImage::TImage(QWidget* parent) : QWidget(parent) {}

TCanvas& TImage::Canvas() {
    if (!canvas_) {
        picture_ = QImage(size(), QImage::Format_RGB32);
        picture_.fill(Qt::white);
        canvas_.emplace(picture_);
    }
    return *canvas_;
}

void TImage::paintEvent(QPaintEvent*) {
    QPainter(this).drawImage(0, 0, picture_);
}

} // namespace zindel
