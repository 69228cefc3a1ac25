// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TCanvas.h"

#include <QImage>
#include <QWidget>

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

} // namespace zindel
