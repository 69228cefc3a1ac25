// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPalette>
#include <QProxyStyle>

#include <deque>

class QPainter;

namespace zindel {

// The toolkit's Fusion style, the same look on every desktop, with a focus mark that a pupil
// can see: Fusion marks a focused button with a thin line in the highlight colour, which on a
// blue count button hardly shows. The control that the keyboard moved the focus to gets a
// ring two pixels wide, two pixels inside its edge, black or white, whichever stands out more
// from what the control shows there. Nothing else is drawn differently.
class FocusStyle : public QProxyStyle {
    Q_OBJECT

public:
    FocusStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget = nullptr) const override;

private:
    // Fusion caches each button face it paints under, among others, the palette's identity,
    // which each widget's palette has anew: the eight blue count buttons were painted eight
    // times. A palette with the colours of one met before, in every role of every colour group,
    // is painted as that one.
    const QPalette& Shared(const QPalette& palette) const;

    mutable std::deque<QPalette> palettes_;
};

// The mark of a control that shows one plain colour under it.
void PaintFocusMark(QPainter& painter, const QRect& control, const QColor& background);

} // namespace zindel
