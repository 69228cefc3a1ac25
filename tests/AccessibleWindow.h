// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The window as assistive technology reads it, for the tests of its names and events.
#include "WindowFixture.h"

#include <QAccessible>
#include <QTest>

#include <algorithm>
#include <vector>

inline QAccessibleInterface* Of(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

inline QString Name(QObject* object) {
    return Of(object)->text(QAccessible::Name);
}

class AccessibleWindowTest : public WindowTest {
protected:
    QWidget* Named(const char* objectName) { return F().findChild<QWidget*>(objectName); }
    void Key(Qt::Key key) { QTest::keyClick(F().windowHandle(), key); }

    // The rows whose cells say that the pointer stands there.
    std::vector<int> PointerRows() {
        std::vector<int> rows;
        for (int row = 1; row <= zindel::kRows; ++row)
            for (int cell : {zindel::InstructionCell(row), zindel::OperandCell(row),
                             zindel::RowNumberCell(row)})
                if (Of(Cell(cell))->text(QAccessible::Description) == "Zeiger steht hier" &&
                    (rows.empty() || rows.back() != row))
                    rows.push_back(row);
        return rows;
    }

    // The open opcode menu's place among the window's children, or -1.
    int MenuAmongChildren() {
        QAccessibleInterface* window = Of(&F());
        for (int i = 0; i < window->childCount(); ++i)
            if (window->child(i)->object() == Menu())
                return i;
        return -1;
    }

    // Opens the opcode menu as the context-menu key does: the X11 platform turns the key into
    // this event, and the offscreen platform has no keyboard of its own.
    void MenuKey(QWidget* cell) {
        cell->setFocus();
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, {}, cell->mapToGlobal(QPoint()));
        QApplication::sendEvent(cell, &menuKey);
    }
};
