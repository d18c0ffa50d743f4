/*
 * Tests two tab controls by rendering them and probing pixels at 96 and 192 dpi, and by sending
 * input to a list hosted in the day tabs. The page tab tests cover the dark and light tabs and the
 * focus frame; the day tab tests cover the colour of today's label, taken from a ManualClock, and
 * the outline that joins the selected tab to the page. The last group checks that requests from
 * the hosted list are passed on through the event queue, so those tests look at the signals both
 * before and after processEvents.
 */
#include "gui/controls/DayTabControl.h"
#include "gui/controls/PageTabControl.h"

#include "gui/preview/ProgramListBox.h"
#include "gui/probe/WidgetProbe.h"

#include "support/ManualClock.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

using namespace Qt::StringLiterals;
using namespace qarlin;
using namespace qarlin::gui;
using namespace qarlin::test;

namespace {

// Names the runs of both painting suites, giving Dpi96 and Dpi192.
std::string dpiName(const testing::TestParamInfo<int>& info) {
    return "Dpi" + std::to_string(info.param);
}

// ---- page tabs ------------------------------------------------------------------------------

class PageTabs : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        window.setFont(scale.dialogFont());
        window.resize(scale.scaleX(260), scale.scaleY(34));
        tabs = new PageTabControl(scale, &window);
        tabs->setItemSize(QSize(scale.scaleX(118), scale.scaleY(28)));
        tabs->addTab(u"节目预告"_s);
        tabs->addTab(u"节目预订"_s);
        tabs->setGeometry(window.rect());
        // Selecting the second tab leaves the first one unselected, so one picture shows both
        // looks.
        tabs->setCurrentIndex(1);
        ASSERT_TRUE(showActive(window));
    }

    ScreenScale scale{GetParam(), GetParam()};
    QWidget window;
    PageTabControl* tabs = nullptr;
};

TEST_P(PageTabs, DarkTabWithWhiteLabelUnderTheLightSelectedTab) {
    const QImage image = renderWidget(*tabs);
    const QRect first = tabs->itemRect(0);
    const QRect second = tabs->itemRect(1);
    ASSERT_EQ(first.size(), QSize(scale.scaleX(118), scale.scaleY(28)));

    // Two tabs of 118 take 236 of the 260 units, so this column lies to the right of them and
    // shows the bare background.
    EXPECT_EQ(pixelAt(image, image.width() - 2, image.height() / 2), QColor(Qt::black));
    const QColor darkFace = pixelAt(image, first.left() + scale.scaleX(10), first.center().y());
    const QColor lightFace = pixelAt(image, second.right() - scale.scaleX(10), second.center().y());
    EXPECT_LT(qGray(darkFace.rgb()), 128) << "dark image";
    EXPECT_GT(qGray(lightFace.rgb()), 200) << "light image";
    // The labels' strokes: white on the dark tab, dark grey on the light one.
    const QRect firstLabel = first.adjusted(scale.scaleX(20), scale.scaleY(4), -scale.scaleX(20), -scale.scaleY(4));
    const QRect secondLabel = second.adjusted(scale.scaleX(20), scale.scaleY(4), -scale.scaleX(20), -scale.scaleY(4));
    // Smoothed strokes need not reach the exact label colour, so the check asks which of two
    // colours the ink is closer to.
    EXPECT_TRUE(nearerTo(strongestInk(image, firstLabel, darkFace), PageTabControl::unselectedLabel, darkFace));
    EXPECT_TRUE(nearerTo(strongestInk(image, secondLabel, lightFace), PageTabControl::selectedLabel, lightFace));
    // The light image reaches scaleX(2) into the first tab: drawn after it, it lies on top.
    EXPECT_GT(qGray(pixelAt(image, second.left() - 1, second.center().y()).rgb()), 200);
}

TEST_P(PageTabs, FocusFrameOnlyInsideTheSelectedTab) {
    tabs->clearFocus();
    const QImage unfocused = renderWidget(*tabs);
    tabs->setFocus();
    ASSERT_TRUE(tabs->hasFocus());
    const QImage focused = renderWidget(*tabs);
    // The insets differ at top and bottom, 2 and 3 units, so at 96 dpi a tab of 118 by 28 gets a
    // frame of 106 by 23.
    const QRect frame =
        tabs->itemRect(1).adjusted(scale.scaleX(6), scale.scaleY(2), -scale.scaleX(6), -scale.scaleY(3));
    int changed = 0;
    for (int y = 0; y < focused.height(); ++y) {
        for (int x = 0; x < focused.width(); ++x) {
            if (focused.pixel(x, y) == unfocused.pixel(x, y))
                continue;
            ++changed;
            const bool onEdge = x == frame.left() || x == frame.right() || y == frame.top() || y == frame.bottom();
            EXPECT_TRUE(frame.contains(x, y) && onEdge) << x << "," << y;
        }
    }
    // An outline of 106 by 23 has 254 pixels. A dotted one changes about 127 of them and passes,
    // while a single horizontal side has at most 106 and fails.
    EXPECT_GT(changed, frame.width());
}

INSTANTIATE_TEST_SUITE_P(Dpi, PageTabs, testing::Values(96, 192), dpiName);

// ---- day tabs -------------------------------------------------------------------------------

const QString dayLabels[] = {u"周"_s, u"一"_s, u"二"_s, u"三"_s, u"四"_s, u"五"_s, u"六"_s, u"日"_s};

// The clock is declared before the window and so destroyed after it, which keeps it alive for the
// tab control that was given a reference to it.
class DayTabs : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        window.setFont(scale.dialogFont());
        window.resize(scale.scaleX(240), scale.scaleY(120));
        tabs = new DayTabControl(clock, scale, &window);
        tabs->setMinTabWidth(28);
        for (const QString& label : dayLabels)
            tabs->addTab(label);
        tabs->setGeometry(window.rect());
        ASSERT_TRUE(showActive(window));
    }

    // Tabs whose label is drawn in `colour` rather than in `other`.
    std::vector<int> tabsShowing(const QColor& colour, const QColor& other) {
        const QImage image = renderWidget(*tabs);
        std::vector<int> found;
        for (int i = 0; i < tabs->count(); ++i) {
            const QRect tab = tabs->itemRect(i);
            // Keeps 5 pixels away from the sides and covers rows 5 to tab.bottom() - 2, so the
            // frame lines of the tab are not taken for ink.
            const QRect label(tab.left() + 5, 5, tab.width() - 10, tab.bottom() - 6);
            const QColor face = i == tabs->currentIndex() ? DayTabControl::selectedFace : DayTabControl::unselectedFace;
            const QColor ink = strongestInk(image, label, face);
            // A tab without ink is skipped, so a missing label shows up as a gap in both the
            // orange and the blue list.
            if (ink != face && nearerTo(ink, colour, other))
                found.push_back(i);
        }
        return found;
    }
    std::vector<int> orangeTabs() { return tabsShowing(DayTabControl::todayLabel, DayTabControl::dayLabel); }
    std::vector<int> blueTabs() { return tabsShowing(DayTabControl::dayLabel, DayTabControl::todayLabel); }

    ScreenScale scale{GetParam(), GetParam()};
    ManualClock clock{"Asia/Shanghai", u"2011-04-17 20:00"_s};
    QWidget window;
    DayTabControl* tabs = nullptr;
};

TEST_P(DayTabs, TodaysLabelIsOrangeAndTheOthersBlue) {
    struct Day {
        const char* local;
        int today;
    };
    // The dates are a Sunday, a Monday, a Wednesday and a Saturday. Tab 0 stands for the whole
    // week, so Monday to Sunday map to tabs 1 to 7. The times 00:00 and 23:59 test both ends of a
    // day.
    const Day days[] = {
        {"2011-04-17 20:00", 7}, {"2011-04-11 00:00", 1}, {"2011-04-13 12:00", 3}, {"2011-04-16 23:59", 6}};
    for (const Day& day : days) {
        SCOPED_TRACE(day.local);
        // Nothing tells the control that the time has changed; orangeTabs() renders it anew, and
        // that paint has to read the clock.
        clock.setLocal(QString::fromLatin1(day.local));
        EXPECT_EQ(orangeTabs(), std::vector<int>{day.today});
        std::vector<int> blue;
        for (int i = 0; i < 8; ++i)
            if (i != day.today)
                blue.push_back(i);
        EXPECT_EQ(blueTabs(), blue) << "tab 0 is always blue";
    }
}

TEST_P(DayTabs, OrangeMovesAtTheFirstPaintAfterMidnight) {
    clock.setLocal(u"2011-04-17 23:59:59"_s);
    EXPECT_EQ(orangeTabs(), std::vector<int>{7});
    // One second takes Sunday 23:59:59 to Monday 00:00:00, so today's tab wraps from 7 to 1.
    clock.advanceMs(1000);
    EXPECT_EQ(orangeTabs(), std::vector<int>{1});
    EXPECT_EQ(tabs->paintedTodayTab(), 1);
}

TEST_P(DayTabs, SelectedTabRisesAndOpensIntoTheFramedPage) {
    tabs->setCurrentIndex(3);
    const QImage image = renderWidget(*tabs);
    // The row bottom - 1 is shared by the tabs and the page frame, which is why the checks below
    // probe it under different tabs.
    const int bottom = tabs->tabRowBottom();
    const QRect selected = tabs->itemRect(3);
    const QRect other = tabs->itemRect(2);
    const int selectedX = selected.center().x();
    const int otherX = other.center().x();

    // The page frame runs along the bottom row of the tabs, except under the selected one.
    EXPECT_EQ(pixelAt(image, otherX, bottom - 1), DayTabControl::frameColor);
    // The face colour in the frame's own row shows that the line is interrupted here, which makes
    // tab and page look like one sheet.
    EXPECT_EQ(pixelAt(image, selectedX, bottom - 1), DayTabControl::selectedFace);
    EXPECT_EQ(pixelAt(image, image.width() - 3, bottom - 1), DayTabControl::frameColor);
    // Tops: the unselected tab starts at its rectangle, the selected one scaleY(2) higher.
    EXPECT_EQ(pixelAt(image, otherX, other.top()), DayTabControl::frameColor);
    EXPECT_EQ(pixelAt(image, otherX, other.top() - 1), QColor(Qt::white));
    // The selected tab is painted above its own itemRect, so that rectangle alone does not
    // describe where its pixels are.
    EXPECT_EQ(pixelAt(image, selectedX, selected.top() - scale.scaleY(2)), DayTabControl::frameColor);
    // Faces, and the unpainted corner that rounds a tab.
    EXPECT_EQ(pixelAt(image, otherX, other.top() + scale.scaleY(1) + 1), DayTabControl::unselectedFace);
    EXPECT_EQ(pixelAt(image, selectedX, selected.top()), DayTabControl::selectedFace);
    // One pixel in from the left, the top row is blank and the next row has the frame colour, so
    // the outline steps around the corner.
    EXPECT_EQ(pixelAt(image, other.left() + 1, other.top()), QColor(Qt::white));
    EXPECT_EQ(pixelAt(image, other.left() + 1, other.top() + 1), DayTabControl::frameColor);
    // The page area is white inside its frame.
    EXPECT_EQ(pixelAt(image, 0, image.height() / 2), DayTabControl::frameColor);
    EXPECT_EQ(pixelAt(image, image.width() - 1, image.height() / 2), DayTabControl::frameColor);
    EXPECT_EQ(pixelAt(image, image.width() / 2, image.height() - 1), DayTabControl::frameColor);
    EXPECT_EQ(pixelAt(image, image.width() / 2, image.height() - 2), QColor(Qt::white));
}

TEST_P(DayTabs, WithoutTabsTheFrameGoesAroundTheWholeControl) {
    // Removing index 0 shifts the remaining tabs down, so the loop ends when the last one is gone.
    while (tabs->count() > 0)
        tabs->removeTab(0);
    const QImage image = renderWidget(*tabs);
    const int w = image.width();
    const int h = image.height();
    EXPECT_EQ(pixelAt(image, w / 2, 0), DayTabControl::frameColor);
    EXPECT_EQ(pixelAt(image, w / 2, h - 1), DayTabControl::frameColor);
    EXPECT_EQ(pixelAt(image, 0, h / 2), DayTabControl::frameColor);
    EXPECT_EQ(pixelAt(image, w - 1, h / 2), DayTabControl::frameColor);
    // The count must equal the full inner area, (w - 2) × (h - 2), so a single leftover pixel of a
    // tab fails the test.
    EXPECT_EQ(countColour(image, image.rect().adjusted(1, 1, -1, -1), QColor(Qt::white)), (w - 2) * (h - 2));
}

INSTANTIATE_TEST_SUITE_P(Dpi, DayTabs, testing::Values(96, 192), dpiName);

// ---- what the day tabs pass on --------------------------------------------------------------

class DayTabHost : public testing::Test {
protected:
    void SetUp() override {
        page.resize(300, 240);
        tabs = new DayTabControl(clock, scale, &page);
        for (const QString& label : dayLabels)
            tabs->addTab(label);
        tabs->setGeometry(page.rect());
        // The list starts without a parent; hostList makes it a child of the tabs, so it is
        // deleted along with the page.
        list = new ProgramListBox(clock, scale, nullptr);
        tabs->hostList(list);
        for (int i = 0; i < 5; ++i)
            list->addEntry(makeEntry(u"1%1:00"_s.arg(i), u"节目 %1"_s.arg(i)));
        ASSERT_TRUE(showActive(page));
        // One pixel is left free on either side for the page frame: 1 + 298 + 1 = 300.
        list->setGeometry(1, tabs->tabRowBottom(), 298, 200);
        list->setFocus();
        // Pending layout and focus events are handled here, so the tests start with nothing of the
        // setup left in the queue.
        QApplication::processEvents();
    }

    // visualRect gives viewport coordinates, so mouse events at this point must be sent to the
    // viewport and not to the list itself.
    QPoint rowPoint(int row) const { return list->visualRect(list->model()->index(row, 0)).center(); }

    ManualClock clock{"Asia/Shanghai", u"2011-04-13 12:00"_s};
    ScreenScale scale{96, 96};
    QWidget page;
    DayTabControl* tabs = nullptr;
    ProgramListBox* list = nullptr;
};

TEST_F(DayTabHost, PassesToggleRequestsOnAfterTheHandlersReturned) {
    EXPECT_EQ(list->parentWidget(), tabs);
    QSignalSpy toggles(tabs, &DayTabControl::toggleRequested);
    list->setCurrentSelection(1);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(toggles.isEmpty()) << "queued, not sent";
    QApplication::processEvents();
    ASSERT_EQ(toggles.size(), 1);
    // The signal carries the row that was current when the key was pressed, here the 1 set above.
    EXPECT_EQ(toggles.at(0).at(0).toInt(), 1);
}

TEST_F(DayTabHost, PassesDoubleTapsOnAndNothingElse) {
    QSignalSpy toggles(tabs, &DayTabControl::toggleRequested);
    QSignalSpy activated(tabs, &DayTabControl::rowActivated);
    // Two single clicks on different rows change the selection twice, which must not leave the
    // list.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowPoint(2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowPoint(3));
    QApplication::processEvents();
    EXPECT_TRUE(activated.isEmpty() && toggles.isEmpty()) << "selection changes stay with the list";

    // The double click itself has to bring out the one activation, and its row 3 has to survive
    // the trip through the queue.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rowPoint(3));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, rowPoint(3));
    EXPECT_TRUE(activated.isEmpty()) << "queued, not sent";
    QApplication::processEvents();
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated.at(0).at(0).toInt(), 3);
    EXPECT_TRUE(toggles.isEmpty());
    EXPECT_EQ(list->currentSelection(), 3);
}

TEST_F(DayTabHost, DropsARequestWhoseListWasHiddenBeforeItArrived) {
    QSignalSpy toggles(tabs, &DayTabControl::toggleRequested);
    QTest::keyClick(list, Qt::Key_Space);
    // The request is already queued at this point, so it can be dropped only if visibility is
    // checked on arrival and not when it was sent.
    list->hide(); // another day was chosen before the request came through
    QApplication::processEvents();
    EXPECT_TRUE(toggles.isEmpty());
    list->show();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Space);
    QApplication::processEvents();
    // One and not two: the dropped request does not come back when the list is shown again, and
    // later requests get through.
    EXPECT_EQ(toggles.size(), 1);
}

TEST_F(DayTabHost, ArrowKeysChangeTheDayButTheWheelDoesNot) {
    QSignalSpy changed(tabs, &QTabBar::currentChanged);
    tabs->setCurrentIndex(3);
    tabs->setFocus();
    QTest::keyClick(tabs, Qt::Key_Right);
    EXPECT_EQ(tabs->currentIndex(), 4);
    const QPoint onTabs = tabs->itemRect(4).center();
    // An angle delta of -120 is one notch of an ordinary wheel, enough to move on by a tab if the
    // wheel were handled.
    QWheelEvent wheel(onTabs, tabs->mapToGlobal(onTabs), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(tabs, &wheel);
    EXPECT_EQ(tabs->currentIndex(), 4);
    // The two changes are the jump from 0 to 3 and the arrow key from 3 to 4; the wheel adds none,
    // not even one that is undone again.
    EXPECT_EQ(changed.size(), 2);
}

} // namespace
