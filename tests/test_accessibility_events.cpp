// SPDX-License-Identifier: GPL-3.0-or-later
// What assistive technology is told when the machine changes. Runs on the X11 platform: the
// offscreen platform has no accessibility bridge, so there it is never active and no event
// is ever sent.
#include "AccessibleWindow.h"

#include <QMenu>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScrollBar>
#include <QTemporaryDir>

using namespace zindel;

namespace {

struct Seen {
    QObject* object;
    QAccessible::Event type;
    QString name;
};

std::vector<Seen>& SeenEvents() {
    static std::vector<Seen> seen;
    return seen;
}

void Record(QAccessibleEvent* event) {
    QAccessibleInterface* iface = event->accessibleInterface();
    SeenEvents().push_back(
        {event->object(), event->type(), iface ? iface->text(QAccessible::Name) : QString()});
}

// Assistive technology listening: every event is recorded instead of sent to the bridge.
class Listening {
public:
    Listening() : previous_(QAccessible::installUpdateHandler(&Record)) {
        QAccessible::setActive(true);
    }
    ~Listening() {
        QAccessible::setActive(false);
        QAccessible::installUpdateHandler(previous_);
    }
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;

private:
    QAccessible::UpdateHandler previous_;
};

// The bridge turns itself on once it has reached the accessibility bus.
bool BecameActive() {
    for (int i = 0; i < 200 && !QAccessible::isActive(); ++i)
        QTest::qWait(50);
    return QAccessible::isActive();
}

class EventTest : public AccessibleWindowTest {
protected:
    void SetUp() override {
        AccessibleWindowTest::SetUp();
        ASSERT_TRUE(BecameActive()) << "no accessibility bus";
        SeenEvents().clear();
    }
    // What the notification said since the last call.
    QStringList Announced() {
        QApplication::processEvents();
        QStringList said;
        for (const Seen& seen : SeenEvents())
            if (seen.type == QAccessible::ObjectShow &&
                Of(seen.object)->role() == QAccessible::Notification)
                said << seen.name;
        SeenEvents().clear();
        return said;
    }
    int Times(QObject* object, QAccessible::Event type) {
        return static_cast<int>(
            std::count_if(SeenEvents().begin(), SeenEvents().end(), [&](const Seen& seen) {
                return seen.object == object && seen.type == type;
            }));
    }

    Listening listening;
};

} // namespace

TEST_F(EventTest, EveryChangeOfACountIsAnnouncedOnce) {
    Count(1)->setFocus();
    Key(Qt::Key_Space);
    EXPECT_GE(Times(Count(1), QAccessible::NameChanged), 1);
    EXPECT_EQ(Times(Box(1), QAccessible::NameChanged), 1);
    EXPECT_EQ(Times(Box(1), QAccessible::ValueChanged), 1);
    EXPECT_EQ(Announced(), QStringList{"Register 1: 1 Streichholz"});
    Key(Qt::Key_Space);
    EXPECT_EQ(Announced(), QStringList{"Register 1: 2 Streichhölzer"});

    // A step says where the pointer went and what the row changed, in one message.
    SetRow(1, "dec", "2");
    Button("StepButton")->click();
    EXPECT_EQ(Announced(), QStringList{"Zeiger in Zeile 1. Register 2: minus 1 Streichholz"});

    // Only what changed is said: registers 3 to 8 held 0 before the reset.
    Button("ResetButton")->click();
    EXPECT_EQ(Announced(), QStringList{"Register 1: 0 Streichhölzer. Register 2: 0 "
                                       "Streichhölzer. Zeiger in Zeile 1"});
    // The notification stays in the window's tree with what it said last.
    QAccessibleInterface* window = Of(&F());
    QAccessibleInterface* last = window->child(window->childCount() - 1);
    EXPECT_EQ(last->role(), QAccessible::Notification);
    EXPECT_EQ(last->text(QAccessible::Name),
              "Register 1: 0 Streichhölzer. Register 2: 0 Streichhölzer. Zeiger in Zeile 1");
}

TEST_F(EventTest, EveryMoveOfThePointerIsAnnouncedAndDescribed) {
    SetRow(1, "jmp", "3");
    SetRow(3, "jmp", "31");
    SetRow(31, "stp", "");
    for (int row : {1, 3, 31, 31}) {
        SCOPED_TRACE(row);
        Button("StepButton")->click();
        // A single step says the row even when the pointer stays.
        EXPECT_EQ(Announced(), QStringList{QString("Zeiger in Zeile %1").arg(row)});
    }
    Button("ResetButton")->click();
    for (QWidget* cell : {Cell(InstructionCell(31)), Cell(OperandCell(31)),
                          Cell(InstructionCell(1)), Cell(OperandCell(1))})
        EXPECT_EQ(Times(cell, QAccessible::DescriptionChanged), 1);
    EXPECT_EQ(Announced(), QStringList{"Zeiger in Zeile 1"});
}

// During a run each new row is said; a pointer that stays at "stp" says nothing more, so the
// last announcement is heard to its end.
TEST_F(EventTest, ARunAnnouncesOnlyANewRow) {
    SetRow(1, "jmp", "2");
    SetRow(2, "stp", "");
    Button("StartStopButton")->click();
    // The pointer stood at row 1 already.
    const QStringList expected[] = {{}, {"Zeiger in Zeile 2"}, {}, {}};
    for (const QStringList& said : expected) {
        Tick();
        EXPECT_EQ(Announced(), said);
    }
}

TEST_F(EventTest, TheHighlightedMenuItemIsAnnounced) {
    MenuKey(Cell(InstructionCell(4)));
    ASSERT_TRUE(Menu()->isVisible());
    SeenEvents().clear();
    QTest::keyClick(Menu()->windowHandle(), Qt::Key_Down);
    QTest::keyClick(Menu()->windowHandle(), Qt::Key_Down);
    QTest::keyClick(Menu()->windowHandle(), Qt::Key_Down);
    QStringList highlighted;
    for (const Seen& seen : SeenEvents())
        if (seen.object == Menu() && seen.type == QAccessible::Focus)
            highlighted << seen.name;
    EXPECT_EQ(highlighted, (QStringList{"dec", "inc", "isz"}));
    QTest::keyClick(Menu()->windowHandle(), Qt::Key_Escape);
}

// The same use of the window, seen on the screen.
QImage Used(TForm1& form) {
    for (const auto& [cell, text] : {std::pair{InstructionCell(1), "inc"},
                                     {OperandCell(1), "1"},
                                     {InstructionCell(2), "jmp"},
                                     {OperandCell(2), "1"}})
        form.findChild<QLineEdit*>(QStringLiteral("ProgramCell%1").arg(cell))->setText(text);
    form.findChild<QPushButton*>(QStringLiteral("RegisterCountButton2"))->setFocus();
    QTest::keyClick(form.windowHandle(), Qt::Key_Space);
    QTest::keyClick(form.windowHandle(), Qt::Key_Space);
    form.findChild<QPushButton*>("StepButton")->click();
    form.findChild<QPushButton*>("StepButton")->click();
    form.findChild<QPushButton*>("HelpButton")->click();
    form.findChild<QScrollBar*>("SpeedBar")->setValue(300);
    QApplication::processEvents();
    return form.grab().toImage();
}

// Listening adds names, values and events, never a pixel: the same use of the window looks
// the same in a program whose accessibility is off for want of a bus.
TEST_F(EventTest, TheWindowLooksTheSameWithAndWithoutListeners) {
    const QImage listened = Used(F());
    EXPECT_FALSE(Announced().isEmpty());

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcess alone;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    environment.insert("ZINDEL_LOOK", folder.filePath("alone.png"));
    alone.setProcessEnvironment(environment);
    alone.start(QApplication::applicationFilePath(),
                {"--xcb", "--gtest_also_run_disabled_tests", "--gtest_filter=*DISABLED_Alone"});
    ASSERT_TRUE(alone.waitForFinished(60000));
    ASSERT_EQ(alone.exitCode(), 0) << alone.readAll().toStdString();
    const QImage unlistened(folder.filePath("alone.png"));
    ASSERT_EQ(unlistened.size(), QSize(1024, 768));
    EXPECT_TRUE(listened.convertToFormat(QImage::Format_RGB32) ==
                unlistened.convertToFormat(QImage::Format_RGB32));
}

// Run by the test above in a program of its own.
TEST_F(WindowTest, DISABLED_Alone) {
    ASSERT_FALSE(QAccessible::isActive());
    ASSERT_TRUE(Used(F()).save(qEnvironmentVariable("ZINDEL_LOOK")));
    QTest::qWait(500);
    EXPECT_FALSE(QAccessible::isActive());
}
