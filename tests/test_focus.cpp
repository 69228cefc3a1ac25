// SPDX-License-Identifier: GPL-3.0-or-later
// Keyboard focus that a pupil can see: a mark that stands out by at least 3:1 from what it
// covers, around the whole control, and no other change to the window's look.
#include "FocusStyle.h"
#include "WindowFixture.h"

#include <QPixmapCache>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include <cmath>

using namespace zindel;

namespace {

// The contrast of two colours as the accessibility guidelines reckon it, from 1 to 21.
double Contrast(QRgb a, QRgb b) {
    const auto luminance = [](QRgb c) {
        const auto channel = [](int v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
    };
    const double x = luminance(a), y = luminance(b);
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

class FocusTest : public WindowTest {
protected:
    // The control as the screen shows it, with the keyboard's focus on it or elsewhere.
    QImage Shown(QWidget* control, bool focused) {
        F().setAttribute(Qt::WA_KeyboardFocusChange);
        (focused ? control : Button("ResetButton"))->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        return control->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};

} // namespace

TEST_F(FocusTest, EveryControlShowsItsFocusAllRoundByAtLeastThreeToOne) {
    QApplication::setActiveWindow(&F());
    Button("HelpButton")->click();
    Cell(InstructionCell(3))->setText("inc");
    const struct {
        const char* name;
        QWidget* control;
    } controls[] = {
        {"count button", Count(2)},
        {"number button", Number(2)},
        {"command button", Button("StepButton")},
        {"instruction cell", Cell(InstructionCell(3))},
        {"operand cell", Cell(OperandCell(3))},
        {"speed bar", SpeedBar()},
        {"help panel", &F().HelpPanel()},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        const QImage before = Shown(c.control, false);
        const QImage after = Shown(c.control, true);
        ASSERT_EQ(before.size(), after.size());
        // Pixels that changed by at least 3:1, counted in the outer band of each side.
        const int w = before.width(), h = before.height();
        int top = 0, bottom = 0, left = 0, right = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (Contrast(before.pixel(x, y), after.pixel(x, y)) < 3)
                    continue;
                top += y < 5;
                bottom += y >= h - 5;
                left += x < 5;
                right += x >= w - 5;
            }
        // At least two pixels deep along most of each side.
        EXPECT_GE(top, 2 * (w - 10));
        EXPECT_GE(bottom, 2 * (w - 10));
        EXPECT_GE(left, 2 * (h - 10));
        EXPECT_GE(right, 2 * (h - 10));
    }
}

TEST_F(FocusTest, OnlyTheMarkDiffersFromTheToolkitsOwnLook) {
    QApplication::setActiveWindow(&F());
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QWidget* controls[] = {
        Count(1),  Number(1), Button("SaveButton"), Cell(InstructionCell(1)), Cell(OperandCell(1)),
        SpeedBar()};
    for (QWidget* control : controls) {
        SCOPED_TRACE(control->objectName().toStdString());
        for (const bool focused : {false, true}) {
            const QImage ours = Shown(control, focused);
            control->setStyle(fusion.get());
            const QImage toolkits = Shown(control, focused);
            control->setStyle(nullptr);
            ASSERT_EQ(ours.size(), toolkits.size());
            // Unfocused, the same to the pixel; focused, different only in the mark's ring,
            // two pixels wide and two pixels inside the edge.
            const QRect outer = ours.rect().adjusted(2, 2, -2, -2);
            const QRect inner = outer.adjusted(2, 2, -2, -2);
            int outside = 0, inRing = 0;
            for (int y = 0; y < ours.height(); ++y)
                for (int x = 0; x < ours.width(); ++x) {
                    if (ours.pixel(x, y) == toolkits.pixel(x, y))
                        continue;
                    const bool ring = outer.contains(x, y) && !inner.contains(x, y);
                    inRing += ring;
                    outside += !ring || !focused;
                }
            EXPECT_EQ(outside, 0) << (focused ? "focused" : "unfocused");
            if (focused) {
                EXPECT_GT(inRing, 0);
            }
        }
    }
}

TEST(FocusStyleFaces, ButtonsOfEveryColourGroupLookAsTheToolkitPaintsThem) {
    // A desktop whose disabled and inactive colours differ from the active ones.
    const QPalette desktop = QApplication::palette();
    QPalette palette = desktop;
    palette.setColor(QPalette::Disabled, QPalette::Button, QColor(200, 120, 120));
    palette.setColor(QPalette::Disabled, QPalette::Window, QColor(90, 200, 90));
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(250, 250, 0));
    palette.setColor(QPalette::Inactive, QPalette::Button, QColor(120, 120, 220));
    palette.setColor(QPalette::Inactive, QPalette::Window, QColor(60, 60, 60));
    palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0, 250, 250));
    QApplication::setPalette(palette);
    const struct Restore {
        QPalette palette;
        ~Restore() { QApplication::setPalette(palette); }
    } restore{desktop};

    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    // Painted in one order and in the other: whichever face the style met first, each button
    // keeps the colours of its own state.
    for (const bool enabledFirst : {true, false}) {
        SCOPED_TRACE(enabledFirst ? "enabled first" : "disabled first");
        FocusStyle ours;
        QWidget active, inactive;
        std::vector<std::pair<QPushButton*, std::string>> buttons;
        for (QWidget* window : {&active, &inactive}) {
            for (const bool isDefault : {false, true})
                for (const bool enabled : {enabledFirst, !enabledFirst}) {
                    auto* button = new QPushButton(QStringLiteral("Start"), window);
                    button->setGeometry(10, 10 + 40 * int(buttons.size() % 4), 90, 30);
                    button->setDefault(isDefault);
                    button->setEnabled(enabled);
                    buttons.emplace_back(button,
                                         std::string(window == &active ? "active " : "inactive ") +
                                             (isDefault ? "default " : "") +
                                             (enabled ? "enabled" : "disabled"));
                }
            window->resize(110, 180);
            window->show();
        }
        active.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&active));
        ASSERT_FALSE(inactive.isActiveWindow());
        for (const auto& [button, name] : buttons) {
            SCOPED_TRACE(name);
            // Each painted anew, not taken from the toolkit's cache of faces.
            QPixmapCache::clear();
            button->setStyle(&ours);
            const QImage painted = button->grab().toImage();
            QPixmapCache::clear();
            button->setStyle(fusion.get());
            const QImage toolkits = button->grab().toImage();
            button->setStyle(nullptr);
            ASSERT_EQ(painted.size(), toolkits.size());
            int differing = 0;
            for (int y = 0; y < painted.height(); ++y)
                for (int x = 0; x < painted.width(); ++x)
                    differing += painted.pixel(x, y) != toolkits.pixel(x, y);
            EXPECT_EQ(differing, 0);
        }
    }
}
