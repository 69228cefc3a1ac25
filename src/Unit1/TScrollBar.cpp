// SPDX-License-Identifier: GPL-3.0-or-later
#include "TScrollBar.h"

#include <QKeyEvent>
#include <QWheelEvent>

namespace zindel {

namespace {

// Turns keys and wheel movement into slider actions, so the bar's own steps and range decide how
// far it moves. Keys without an action here go on to the toolkit, while wheel turns gather in
// wheelTurned_ until they fill a notch.
constexpr int kNotch = 120; // eighths of a degree

} // namespace

TScrollBar::TScrollBar(QWidget* parent) : QScrollBar(parent) {}

void TScrollBar::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        triggerAction(SliderSingleStepSub);
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        triggerAction(SliderSingleStepAdd);
        break;
    case Qt::Key_PageUp:
        triggerAction(SliderPageStepSub);
        break;
    case Qt::Key_PageDown:
        triggerAction(SliderPageStepAdd);
        break;
    case Qt::Key_Home:
        triggerAction(SliderToMinimum);
        break;
    case Qt::Key_End:
        triggerAction(SliderToMaximum);
        break;
    default:
        QScrollBar::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TScrollBar::wheelEvent(QWheelEvent* event) {
    const QPoint turned = event->angleDelta();
    wheelTurned_ += turned.y() != 0 ? turned.y() : turned.x();
    // Small turns add up and the rest is kept with its sign: 50 left over and a turn of 200 make
    // 250, two steps and 10 kept.
    for (; wheelTurned_ >= kNotch; wheelTurned_ -= kNotch)
        triggerAction(SliderSingleStepSub);
    for (; wheelTurned_ <= -kNotch; wheelTurned_ += kNotch)
        triggerAction(SliderSingleStepAdd);
    event->accept();
}

} // namespace zindel
