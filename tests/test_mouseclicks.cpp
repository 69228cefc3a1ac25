// SPDX-License-Identifier: GPL-3.0-or-later
// A click with the mouse changes the screen only as the click itself does: the focus mark is
// for focus the keyboard moved, so no control a pupil clicks shows it. Controls are found by
// their kind, place and caption.
#include "WindowFixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include <algorithm>
#include <vector>

using namespace zindel;

namespace {

class MouseClickTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        F().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&F()));
    }

    QImage Screen() { return F().grab().toImage().convertToFormat(QImage::Format_RGB32); }
    QRect InWindow(const QWidget* w) { return QRect(w->mapTo(&F(), QPoint(0, 0)), w->size()); }

    // The pointer over a place of the window that shows no control, so that no control is
    // drawn as the pointer hovers over it.
    void PointerAway() {
        QTest::mouseMove(F().windowHandle(), QPoint(F().width() - 2, F().height() - 2));
        QApplication::processEvents();
    }

    // A click as the window system delivers it, at a point of the control; the pointer then
    // leaves.
    void Click(QWidget* control, QPoint at) {
        QTest::mouseClick(F().windowHandle(), Qt::LeftButton, {}, control->mapTo(&F(), at));
        QApplication::processEvents();
        PointerAway();
    }

    QPushButton* ButtonCaptioned(const QString& caption) {
        for (QPushButton* button : F().findChildren<QPushButton*>())
            if (button->isVisible() && button->text() == caption)
                return button;
        ADD_FAILURE() << "no button reads " << caption.toStdString();
        return nullptr;
    }
    // The visible controls of a kind, top to bottom and left to right on the screen.
    template <class T> std::vector<T*> Shown() {
        std::vector<T*> found;
        for (T* control : F().findChildren<T*>())
            if (control->isVisible())
                found.push_back(control);
        std::sort(found.begin(), found.end(), [&](T* a, T* b) {
            const QPoint p = a->mapTo(&F(), QPoint(0, 0)), q = b->mapTo(&F(), QPoint(0, 0));
            return std::pair(p.y(), p.x()) < std::pair(q.y(), q.x());
        });
        return found;
    }

    // The control as the toolkit's own Fusion style paints it in its present state.
    static QImage AsToolkitPaints(QWidget* control, QStyle* fusion) {
        control->setStyle(fusion);
        const QImage image = control->grab().toImage().convertToFormat(QImage::Format_RGB32);
        control->setStyle(nullptr);
        return image;
    }
};

} // namespace

// What one click is aimed at, and what it may change.
struct Target {
    QWidget* control = nullptr;
    QPoint at;                        // in the control
    bool changesItself = false;       // a caret, a caption, a slider moved
    std::vector<QRect> alsoChanged{}; // in the window
    QRect markBand{}; // in the window: where a control painting its own mark would show it
};

TEST_F(MouseClickTest, AClickedControlShowsNoFocusMarkAndNothingElseChanges) {
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    // A caret that does not blink, so that screens taken at different moments compare.
    const struct Restore {
        int flashTime = QApplication::cursorFlashTime();
        ~Restore() { QApplication::setCursorFlashTime(flashTime); }
    } restore;
    QApplication::setCursorFlashTime(0);
    const struct {
        const char* kind;
        std::function<Target()> find;
    } kinds[] = {
        {"a command button that changes nothing now",
         [&] {
             return Target{ButtonCaptioned(QStringLiteral("Rücksetzen")), {20, 10}};
         }},
        {"a number button",
         [&] {
             return Target{ButtonCaptioned(QStringLiteral("3")), {5, 5}};
         }},
        {"a count button, which counts its register up and shows a match in its box",
         [&] {
             // The third of the buttons reading 0, and the register box on its row.
             std::vector<QPushButton*> counts;
             for (QPushButton* b : Shown<QPushButton>())
                 if (b->text() == QLatin1String("0"))
                     counts.push_back(b);
             EXPECT_EQ(counts.size(), 8u);
             Target t{counts.at(2), {10, 8}, true};
             for (Treg* box : Shown<Treg>())
                 if (InWindow(box).top() == InWindow(t.control).top())
                     t.alsoChanged.push_back(InWindow(box));
             EXPECT_EQ(t.alsoChanged.size(), 1u);
             return t;
         }},
        // The grid holds three cells a row: instruction, operand, row number.
        {"the first row's instruction cell, which holds a word",
         [&] {
             return Target{Shown<QLineEdit>().at(0), {30, 12}, true};
         }},
        {"the second row's operand cell, which is empty",
         [&] {
             return Target{Shown<QLineEdit>().at(3 + 1), {6, 12}, true};
         }},
        {"the speed bar, beside its slider",
         [&] {
             std::vector<QScrollBar*> bars;
             for (QScrollBar* bar : Shown<QScrollBar>())
                 if (bar->orientation() == Qt::Horizontal)
                     bars.push_back(bar);
             EXPECT_EQ(bars.size(), 1u);
             QScrollBar* bar = bars.at(0);
             return Target{bar, {bar->width() - 20, bar->height() / 2}, true};
         }},
        {"the help panel",
         [&] {
             ButtonCaptioned(QStringLiteral("Hilfe!"))->click();
             QApplication::processEvents();
             const auto panels = Shown<QPlainTextEdit>();
             EXPECT_EQ(panels.size(), 1u);
             QWidget* text = panels.at(0)->viewport();
             return Target{panels.at(0), {40, 20}, true, {}, InWindow(text)};
         }},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        // A fresh window for each: nothing has the focus yet.
        TearDown();
        SetUp();
        const Target t = k.find();
        ASSERT_TRUE(t.control);
        ASSERT_NE(QApplication::focusWidget(), t.control);
        PointerAway();
        const QImage before = Screen();
        Click(t.control, t.at);
        // The click gave the focus, as the mouse gives it.
        ASSERT_EQ(QApplication::focusWidget(), t.control);
        EXPECT_FALSE(F().testAttribute(Qt::WA_KeyboardFocusChange));
        const QImage after = Screen();
        ASSERT_EQ(before.size(), after.size());

        const QRect own = InWindow(t.control);
        const QRect bandInside = t.markBand.adjusted(2, 2, -2, -2);
        int elsewhere = 0, inOwn = 0, inBand = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x) {
                if (before.pixel(x, y) == after.pixel(x, y))
                    continue;
                inBand += t.markBand.contains(x, y) && !bandInside.contains(x, y);
                if (own.contains(x, y))
                    ++inOwn;
                else
                    elsewhere += std::none_of(t.alsoChanged.begin(), t.alsoChanged.end(),
                                              [&](const QRect& r) { return r.contains(x, y); });
            }
        EXPECT_EQ(elsewhere, 0) << "pixels changed outside what the click changes";
        EXPECT_EQ(inBand, 0) << "a mark appeared around the text";
        if (t.changesItself) {
            EXPECT_GT(inOwn, 0) << "the click did not reach the control";
        } else {
            EXPECT_EQ(inOwn, 0) << "the control changed";
        }

        // The control as the toolkit shows a control the mouse gave the focus: Fusion marks
        // no such focus, and neither may the window's style.
        const QImage ours = t.control->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage toolkits = AsToolkitPaints(t.control, fusion.get());
        ASSERT_EQ(ours.size(), toolkits.size());
        int differing = 0;
        for (int y = 0; y < ours.height(); ++y)
            for (int x = 0; x < ours.width(); ++x)
                differing += ours.pixel(x, y) != toolkits.pixel(x, y);
        EXPECT_EQ(differing, 0) << "the clicked control looks otherwise than the toolkit's";
    }
}
