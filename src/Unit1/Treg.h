// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BoxPainting.h"
#include "Picture.h"

#include <QImage>
#include <QWidget>

namespace zindel {

// A picture as the toolkit sees it: its pixels, not a copy of them, valid until the picture is
// next painted on.
QImage ImageOf(const Picture& picture, QImage::Format format = QImage::Format_RGB32);

// An image control: a picture shown unscaled at the top-left corner.
class TImage : public QWidget {
    Q_OBJECT

public:
    explicit TImage(QWidget* parent = nullptr);

    QImage Image() const { return ImageOf(picture_); }
    zindel::Picture& Picture() { return picture_; }
    void SetPicture(const zindel::Picture& picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    zindel::Picture picture_;
};

// A register box: the picture of the register it shows.
class Treg : public TImage {
    Q_OBJECT

public:
    Treg(int reg, QWidget* parent) : TImage(parent), register_(reg) {}
    int Register() const { return register_; }

private:
    int register_;
};

} // namespace zindel
