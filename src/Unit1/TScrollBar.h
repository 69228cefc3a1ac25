// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QScrollBar>

namespace zindel {

// A scroll bar that moves as a classic one does: Left and Up by one small step down, Right and
// Down one up, Page Up and Page Down by a large step, Home and End to the ends. The toolkit's
// horizontal bar turns some of these round. A notch of the wheel away from the user moves
// like Left or Up, towards the user like Right or Down.
class TScrollBar : public QScrollBar {
    Q_OBJECT

public:
    explicit TScrollBar(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int wheelTurned_ = 0; // eighths of a degree not yet a whole notch
};

} // namespace zindel
