// SPDX-License-Identifier: GPL-3.0-or-later
#include "FocusStyle.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

#include <cmath>

namespace zindel {

namespace {

// The toolkit's own rule: focus is marked once the keyboard has moved it.
bool MarksFocus(const QStyleOption& option) {
    return (option.state & QStyle::State_HasFocus) &&
           (option.state & QStyle::State_KeyboardFocusChange);
}

// The relative luminance of a colour, as the accessibility guidelines reckon contrast with it.
double Luminance(const QColor& colour) {
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

} // namespace

FocusStyle::FocusStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void PaintFocusMark(QPainter& painter, const QRect& control, const QColor& background) {
    // Black or white, whichever stands out more: against black the contrast is (L + 0.05) / 0.05,
    // against white 1.05 / (L + 0.05); they are equal at L = 0.179.
    const QColor mark = Luminance(background) > 0.179 ? Qt::black : Qt::white;
    const QRect outer = control.adjusted(2, 2, -2, -2);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(mark);
    const int w = outer.width(), h = outer.height();
    painter.drawRect(outer.x(), outer.y(), w, 2);
    painter.drawRect(outer.x(), outer.bottom() - 1, w, 2);
    painter.drawRect(outer.x(), outer.y(), 2, h);
    painter.drawRect(outer.right() - 1, outer.y(), 2, h);
    painter.restore();
}

void FocusStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (element == PE_PanelLineEdit && MarksFocus(*option))
        PaintFocusMark(*painter, option->rect, option->palette.color(QPalette::Base));
}

void FocusStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element == CE_PushButton && MarksFocus(*option))
        PaintFocusMark(*painter, option->rect, option->palette.color(QPalette::Button));
}

void FocusStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                    QPainter* painter, const QWidget* widget) const {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (control == CC_ScrollBar && MarksFocus(*option))
        PaintFocusMark(*painter, option->rect, option->palette.color(QPalette::Button));
}

} // namespace zindel
