// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Picture.h"

#include <QColor>
#include <QWidget>

namespace zindel {

// A plain figure, an ellipse or a rectangle filling its box, with a one-pixel black outline.
// It takes no input and paints nothing outside the figure.
class TShape : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool ellipse MEMBER ellipse_)
    Q_PROPERTY(QColor brushColor MEMBER brushColor_)

public:
    explicit TShape(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool ellipse_ = false;
    QColor brushColor_ = Qt::white;
    Picture picture_;
};

} // namespace zindel
