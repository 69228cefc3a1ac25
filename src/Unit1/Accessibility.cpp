// SPDX-License-Identifier: GPL-3.0-or-later
#include "Accessibility.h"

#include "Unit1.h"
#include "Wording.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <cstdlib>
#include <limits>

namespace zindel {

QString Words(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

namespace {

WindowAccessibility* AccessibilityOf(const QWidget& form) {
    return form.findChild<WindowAccessibility*>(QString(), Qt::FindDirectChildrenOnly);
}

// The main window as a frame, as a screen reader expects a top-level window. Its open popup
// menu and its notification are its children: the toolkit lists no popup among the
// application's windows, so the opcode menu would otherwise be nowhere in the tree.
class MainWindowAccessible : public QAccessibleWidget {
public:
    explicit MainWindowAccessible(QWidget* form) : QAccessibleWidget(form, QAccessible::Window) {}

    int childCount() const override {
        return QAccessibleWidget::childCount() + static_cast<int>(Extras().size());
    }
    QAccessibleInterface* child(int index) const override {
        const int own = QAccessibleWidget::childCount();
        if (index < own)
            return QAccessibleWidget::child(index);
        const QObjectList extras = Extras();
        return index - own < extras.size()
                   ? QAccessible::queryAccessibleInterface(extras[index - own])
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const int index = child ? static_cast<int>(Extras().indexOf(child->object())) : -1;
        return index >= 0 ? QAccessibleWidget::childCount() + index
                          : QAccessibleWidget::indexOfChild(child);
    }

private:
    QObjectList Extras() const {
        QObjectList extras;
        for (QMenu* menu : widget()->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
            if (menu->isVisible())
                extras << menu;
        if (WindowAccessibility* accessibility = AccessibilityOf(*widget()))
            extras << &accessibility->Announcer();
        return extras;
    }
};

// A register box: a picture, read as the count of the register it shows.
class RegisterBoxAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit RegisterBoxAccessible(Treg* box)
        : QAccessibleWidget(box, QAccessible::StaticText), box_(box) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface*>(this)
                                                   : QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override {
        const WindowAccessibility* window = Window();
        if (!window)
            return QAccessibleWidget::text(t);
        const std::string count = std::to_string(window->Count(box_->Register()));
        switch (t) {
        case QAccessible::Name:
            return Words(RegisterBoxName(box_->Register(), count));
        case QAccessible::Value:
            return Words(MatchesText(count));
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QVariant currentValue() const override {
        const WindowAccessibility* window = Window();
        return window ? QVariant(window->Count(box_->Register())) : QVariant();
    }
    void setCurrentValue(const QVariant&) override {} // only the machine and its buttons count
    QVariant maximumValue() const override { return std::numeric_limits<std::int32_t>::max(); }
    QVariant minimumValue() const override { return std::numeric_limits<std::int32_t>::min(); }
    QVariant minimumStepSize() const override { return 1; }

private:
    // The accessibility of the main window the box stands in; none elsewhere.
    const WindowAccessibility* Window() const { return AccessibilityOf(*box_->window()); }

    Treg* box_;
};

// Speaks what it is given: a screen reader reads a notification out as it is shown.
class AnnouncerAccessible : public QAccessibleObject {
public:
    AnnouncerAccessible(const WindowAccessibility& accessibility, QObject* announcer, QWidget& form)
        : QAccessibleObject(announcer), accessibility_(accessibility), form_(form) {}

    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(&form_);
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? accessibility_.Announcement() : QString();
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }

private:
    const WindowAccessibility& accessibility_;
    QWidget& form_;
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (className == QLatin1String(TForm1::staticMetaObject.className()))
        return new MainWindowAccessible(static_cast<QWidget*>(object));
    if (className == QLatin1String(Treg::staticMetaObject.className()))
        return new RegisterBoxAccessible(static_cast<Treg*>(object));
    // The panels that hold the register columns group controls; as frames they would pass
    // for windows of their own, whose focus a screen reader ignores while they are inactive.
    if (className == QLatin1String("QFrame") &&
        qobject_cast<const TForm1*>(static_cast<QWidget*>(object)->window()))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Grouping);
    return nullptr;
}

} // namespace

void InstallAccessibleInterfaces() {
    static const bool installed = [] {
        QAccessible::installFactory(&Factory);
        return true;
    }();
    static_cast<void>(installed);
}

WindowAccessibility::WindowAccessibility(const Machine& machine, const RunControl& run,
                                         const Controls& controls, QWidget& window)
    : QObject(&window), machine_(machine), run_(run), controls_(controls),
      announcer_(new QObject(this)) {
    QAccessible::registerAccessibleInterface(new AnnouncerAccessible(*this, announcer_, window));

    for (int reg = 1; reg <= kRegisters; ++reg) {
        if (QPushButton* number = controls_.numberButtons[reg - 1])
            number->setAccessibleName(Words(NumberButtonName(reg)));
        if (QPushButton* count = controls_.countButtons[reg - 1])
            count->setAccessibleName(
                Words(CountButtonName(reg, std::to_string(machine_.Register(reg)))));
    }
    for (int row = 1; row <= kRows; ++row) {
        const auto name = [&](int cell, const char* column) {
            if (TEdit* edit = controls_.cells[cell - 1])
                edit->setAccessibleName(
                    QStringLiteral("Zeile %1, %2").arg(row).arg(QLatin1String(column)));
        };
        name(InstructionCell(row), "Befehl");
        name(OperandCell(row), "Operand");
        name(RowNumberCell(row), "Nummer");
        // A disabled cell takes no focus; so it says to a reader looking for what it can reach.
        if (TEdit* number = controls_.cells[RowNumberCell(row) - 1])
            number->setFocusPolicy(Qt::NoFocus);
    }
    controls_.opcodeMenu->setAccessibleName(QStringLiteral("Befehle"));
    controls_.gridScrollBar->setAccessibleName(QStringLiteral("Programmzeilen blättern"));

    QScrollBar& speed = *controls_.speed;
    speed.setAccessibleName(QStringLiteral("Geschwindigkeit"));
    const auto describeSpeed = [&speed](int interval) {
        speed.setAccessibleDescription(Words(SpeedDescription(interval)));
    };
    // What the machine does: its first interval is not the bar's value.
    describeSpeed(static_cast<int>(RunControl::kFirstInterval.count()));
    connect(&speed, &QScrollBar::valueChanged, this, describeSpeed);

    // The pointer stands at row 1 once the window is made.
    pointerRow_ = 1;
    DescribePointerRow(pointerRow_, Words(kPointerHere));
}

void WindowAccessibility::NameHelpPanel(QWidget& memo) {
    memo.setAccessibleName(QStringLiteral("Hilfe"));
}

void WindowAccessibility::RegisterChanged(int reg, std::int32_t from, std::int32_t to, Cause) {
    const std::string count = std::to_string(to);
    if (QPushButton* button = controls_.countButtons[reg - 1])
        button->setAccessibleName(Words(CountButtonName(reg, count)));
    if (Treg* box = controls_.boxes[reg - 1]) {
        QAccessibleValueChangeEvent valueChange(box, to);
        QAccessible::updateAccessibility(&valueChange);
        QAccessibleEvent nameChange(box, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&nameChange);
    }
    if (from != to)
        Announce(Words(RegisterBoxName(reg, count)));
}

void WindowAccessibility::PointerMoved(int row) {
    if (row != pointerRow_) {
        DescribePointerRow(pointerRow_, QString());
        pointerRow_ = row;
        DescribePointerRow(pointerRow_, Words(kPointerHere));
    } else if (run_.Running()) {
        return;
    }
    Announce(Words(PointerAnnouncement(row)));
}

void WindowAccessibility::DescribePointerRow(int row, const QString& description) {
    for (const int cell : {InstructionCell(row), OperandCell(row), RowNumberCell(row)})
        if (TEdit* edit = controls_.cells[cell - 1])
            edit->setAccessibleDescription(description);
}

// The parts of one handler are spoken as one: a reader cuts off a notification with the next.
void WindowAccessibility::Announce(const QString& part) {
    if (pending_.isEmpty())
        QTimer::singleShot(0, this, [this] {
            announcement_ = pending_.join(QStringLiteral(". "));
            pending_.clear();
            QAccessibleEvent nameChange(announcer_, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&nameChange);
            QAccessibleEvent shown(announcer_, QAccessible::ObjectShow);
            QAccessible::updateAccessibility(&shown);
        });
    pending_ << part;
}

} // namespace zindel
