// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Layout.h"
#include "TCanvas.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <optional>

namespace zindel {

// An image control: a raster picture shown unscaled at the top-left corner. The picture is
// made, white, on the first access to the canvas, at the control's size at that moment.
class TImage : public QWidget {
    Q_OBJECT

public:
    explicit TImage(QWidget* parent = nullptr);

    TCanvas& Canvas();
    const QImage& Picture() const { return picture_; }
    // Shows the picture as this control's own; painting on it later copies it first.
    void SetPicture(const QImage& picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage picture_;
    std::optional<TCanvas> canvas_;
};

// A register box.
class Treg : public TImage {
    Q_OBJECT

public:
    using TImage::TImage;
};

// What is painted on a register box's picture; the box shows it at its next repaint.
//
// A new box: the face colour inside a black square frame, the blue rounded rectangle on it.
void PaintNewBox(TImage& box, const QColor& face);
// The blue rounded rectangle with its black outline, over whatever the box showed.
void PaintEmptyBox(TImage& box);
// Match k, one pitch to the right of match k - 1: a yellow stick with a red head. Painting it
// out paints its shapes blue.
void PaintMatch(TImage& box, const MatchGeometry& geometry, std::int32_t k);
void PaintOutMatch(TImage& box, const MatchGeometry& geometry, std::int32_t k);

} // namespace zindel
