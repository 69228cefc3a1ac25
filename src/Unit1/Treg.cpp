// SPDX-License-Identifier: GPL-3.0-or-later
#include "Treg.h"

#include <QPainter>

#include <algorithm>
#include <array>

namespace zindel {

namespace {

const QColor kBlue(0, 0, 255);
const QColor kYellow(255, 255, 0);
const QColor kRed(255, 0, 0);

void PaintMatchIn(TImage& box, const MatchGeometry& m, std::int32_t k, const QColor& stick,
                  const QColor& head) {
    const std::int64_t offset = (std::int64_t{k} - 1) * m.pitch;
    // A match that misses the picture changes nothing; skipping it keeps far-off offsets
    // from leaving 32 bits.
    const std::int64_t left = offset + std::min(m.stick[0][0], m.head[0][0]);
    const std::int64_t right = offset + std::max(m.stick[2][0], m.head[1][0]);
    if (right < 0 || left >= box.width())
        return;
    const int o = static_cast<int>(offset);
    std::array<QPoint, 4> points;
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = QPoint(m.stick[i][0] + o, m.stick[i][1]);
    TCanvas& canvas = box.Canvas();
    canvas.PenColor = canvas.BrushColor = stick;
    canvas.Polygon(points);
    canvas.PenColor = canvas.BrushColor = head;
    canvas.Ellipse(m.head[0][0] + o, m.head[0][1], m.head[1][0] + o, m.head[1][1]);
}

} // namespace

TImage::TImage(QWidget* parent) : QWidget(parent) {}

TCanvas& TImage::Canvas() {
    if (!canvas_) {
        picture_ = QImage(size(), QImage::Format_RGB32);
        picture_.fill(Qt::white);
        canvas_.emplace(picture_);
    }
    return *canvas_;
}

void TImage::SetPicture(const QImage& picture) {
    picture_ = picture;
    canvas_.emplace(picture_);
    update();
}

void TImage::paintEvent(QPaintEvent*) {
    QPainter(this).drawImage(0, 0, picture_);
}

void PaintNewBox(TImage& box, const QColor& face) {
    TCanvas& canvas = box.Canvas();
    canvas.BrushColor = face;
    canvas.Rectangle(0, 0, box.width(), box.height());
    PaintEmptyBox(box);
}

void PaintEmptyBox(TImage& box) {
    TCanvas& canvas = box.Canvas();
    canvas.BrushColor = kBlue;
    canvas.PenColor = Qt::black;
    const int c = box.height() / 2;
    canvas.RoundRect(0, 0, box.width(), box.height(), c, c);
}

void PaintMatch(TImage& box, const MatchGeometry& geometry, std::int32_t k) {
    PaintMatchIn(box, geometry, k, kYellow, kRed);
}

void PaintOutMatch(TImage& box, const MatchGeometry& geometry, std::int32_t k) {
    PaintMatchIn(box, geometry, k, kBlue, kBlue);
}

} // namespace zindel
