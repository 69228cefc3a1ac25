#pragma once

#include <QLineEdit>

namespace zindel {

// A program cell: a single-line text of any length. A cell given a popup menu opens it when
// the right mouse button is released over it, or by the context-menu key without Shift, Ctrl
// or Alt, instead of the usual edit menu.
class TEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TEdit(QWidget* parent);

    void SetHasPopupMenu(bool on) { hasPopupMenu_ = on; }

signals:
    void popupRequested(QPoint globalPos);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool hasPopupMenu_ = false;
};

} // namespace zindel
