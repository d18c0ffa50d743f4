/*
 * Checks when a frame takes back an activation that Qt has lost. Each case shows two real windows,
 * overrides Qt's record of the active one, and hands FrameActivation a scripted answer to where
 * the input focus is. The result of reclaim() and Qt's active window afterwards must agree.
 */
#include "gui/app/FrameActivation.h"

#include "gui/probe/WidgetProbe.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

using namespace qarlin::gui;

namespace {

// Whose window the display's input focus is on, as the X server would say.
enum class Focus { Frame, Other, Unknown };

TEST(FrameActivation, TakesBackOnlyAnActivationQtLostWhileTheFrameHoldsTheInputFocus) {
    struct Case {
        const char* name;
        Focus focus;
        bool otherActive; // another window of the program is Qt's active one
        bool minimised;
        bool reclaimed;
    };
    for (const Case& c : {
             Case{"the focus on the frame, Qt with no active window", Focus::Frame, false, false, true},
             Case{"the focus on another program's window", Focus::Other, false, false, false},
             Case{"no display to ask (not X11)", Focus::Unknown, false, false, false},
             Case{"another window of the program active", Focus::Frame, true, false, false},
             Case{"the frame minimised", Focus::Frame, false, true, false},
         }) {
        SCOPED_TRACE(c.name);
        QWidget frame;
        frame.resize(200, 200);
        QWidget other;
        other.resize(100, 100);
        // The frame is shown last, so it is the window activated most recently before the case's
        // own state is set up.
        ASSERT_TRUE(qarlin::test::showActive(other));
        ASSERT_TRUE(qarlin::test::showActive(frame));
        if (c.minimised)
            frame.showMinimized();
        // Qt's own record of the active window, as the platform's reports leave it.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QApplication::setActiveWindow(c.otherActive ? &other : nullptr);
        QT_WARNING_POP
        const WId frameId = frame.winId();
        // Stands in for the question to the display; an empty answer means that nobody could say
        // where the focus is.
        const FrameActivation activation([&]() -> std::optional<WId> {
            switch (c.focus) {
            case Focus::Frame:
                return frameId;
            case Focus::Other:
                return other.winId();
            case Focus::Unknown:
                break;
            }
            return std::nullopt;
        });

        EXPECT_EQ(activation.reclaim(frame), c.reclaimed);
        // Without a reclaim the active window must stay as set above: the other window or none.
        QWidget* const expected = c.reclaimed ? &frame : c.otherActive ? &other : nullptr;
        EXPECT_EQ(QApplication::activeWindow(), expected);
    }
}

} // namespace
