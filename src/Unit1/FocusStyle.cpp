// SPDX-License-Identifier: GPL-3.0-or-later
#include "FocusStyle.h"

#include <QImage>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>
#include <cmath>
#include <functional>

namespace zindel {

namespace {

// The toolkit's own rule: focus is marked once the keyboard has moved it.
bool MarksFocus(const QStyleOption& option) {
    return (option.state & QStyle::State_HasFocus) &&
           (option.state & QStyle::State_KeyboardFocusChange);
}

// The relative luminance of a colour, as the accessibility guidelines reckon contrast with it.
double Luminance(QRgb colour) {
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) +
           0.0722 * channel(qBlue(colour));
}

// The ring: two pixels wide, two pixels inside the control's edge.
QRect Outer(const QRect& control) {
    return control.adjusted(2, 2, -2, -2);
}
QRect Inner(const QRect& control) {
    return control.adjusted(4, 4, -4, -4);
}

// Black or white, whichever makes the ring's least contrasted pixel stand out more from what
// the control shows there without focus, as paint draws it.
QColor MarkColour(const QRect& control, const std::function<void(QPainter&)>& paint) {
    QImage unfocused(control.size(), QImage::Format_RGB32);
    unfocused.fill(Qt::white);
    {
        QPainter painter(&unfocused);
        painter.translate(-control.topLeft());
        paint(painter);
    }
    const QRect outer = Outer(unfocused.rect()), inner = Inner(unfocused.rect());
    double againstBlack = 21, againstWhite = 21;
    for (int y = outer.top(); y <= outer.bottom(); ++y)
        for (int x = outer.left(); x <= outer.right(); ++x)
            if (!inner.contains(x, y)) {
                const double l = Luminance(unfocused.pixel(x, y));
                againstBlack = std::min(againstBlack, (l + 0.05) / 0.05);
                againstWhite = std::min(againstWhite, 1.05 / (l + 0.05));
            }
    return againstBlack >= againstWhite ? Qt::black : Qt::white;
}

void PaintRing(QPainter& painter, const QRect& control, const QColor& mark) {
    const QRect outer = Outer(control);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(mark);
    painter.drawRect(outer.x(), outer.y(), outer.width(), 2);
    painter.drawRect(outer.x(), outer.bottom() - 1, outer.width(), 2);
    painter.drawRect(outer.x(), outer.y(), 2, outer.height());
    painter.drawRect(outer.right() - 1, outer.y(), 2, outer.height());
    painter.restore();
}

// The option as it stands without focus.
template <class Option> Option Unfocused(const Option& option) {
    Option copy = option;
    copy.state &= ~QStyle::State_HasFocus;
    return copy;
}

} // namespace

FocusStyle::FocusStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void PaintFocusMark(QPainter& painter, const QRect& control, const QColor& background) {
    PaintRing(painter, control,
              MarkColour(control, [&](QPainter& p) { p.fillRect(control, background); }));
}

const QPalette& FocusStyle::Shared(const QPalette& palette) const {
    for (const QPalette& known : palettes_)
        if (known == palette)
            return known;
    // A window has a handful of palettes; one that changes its colours all the time is not
    // worth keeping.
    constexpr std::size_t kKept = 8;
    if (palettes_.size() == kKept)
        return palette;
    return palettes_.emplace_back(palette);
}

void FocusStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const {
    const auto* button = element == PE_PanelButtonCommand
                             ? qstyleoption_cast<const QStyleOptionButton*>(option)
                             : nullptr;
    if (button) {
        QStyleOptionButton shared = *button;
        // The shared palette keeps the colour group it was met in; Fusion keys its cache by the
        // state, so the face is painted in the group that this button's state stands for.
        shared.palette = Shared(button->palette);
        shared.palette.setCurrentColorGroup(button->palette.currentColorGroup());
        QProxyStyle::drawPrimitive(element, &shared, painter, widget);
    } else {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
    if (element != PE_PanelLineEdit || !MarksFocus(*option))
        return;
    const QStyleOption plain = Unfocused(*option);
    PaintRing(*painter, option->rect, MarkColour(option->rect, [&](QPainter& p) {
        QProxyStyle::drawPrimitive(element, &plain, &p, widget);
    }));
}

void FocusStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
    QProxyStyle::drawControl(element, option, painter, widget);
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element != CE_PushButton || !button || !MarksFocus(*option))
        return;
    const QStyleOptionButton plain = Unfocused(*button);
    PaintRing(*painter, option->rect, MarkColour(option->rect, [&](QPainter& p) {
        QProxyStyle::drawControl(element, &plain, &p, widget);
    }));
}

void FocusStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                    QPainter* painter, const QWidget* widget) const {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar || !MarksFocus(*option))
        return;
    const QStyleOptionSlider plain = Unfocused(*bar);
    PaintRing(*painter, option->rect, MarkColour(option->rect, [&](QPainter& p) {
        QProxyStyle::drawComplexControl(control, &plain, &p, widget);
    }));
}

} // namespace zindel
