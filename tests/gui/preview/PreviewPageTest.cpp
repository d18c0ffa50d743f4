/*
 * Exercises the preview page as a user would, over the scene's temporary listings and manual
 * clock: start-up, layout and colours, list filling, booking, stepping between bookings, the
 * programme on the air and reloading. Most fixtures install the week, initialise the page and
 * reload, in that order, then let pending events run. Tests then choose channels and tabs and
 * compare rows, selection and scroll position, or sample pixels of a rendered image. Lists and
 * catalog share their entries, so a test can prepare a booking in the catalog and see it in the
 * list.
 */
#include "gui/preview/PreviewPage.h"

#include "gui/controls/DayTabControl.h"
#include "gui/controls/TintedTreeView.h"
#include "gui/preview/PreviewPageScene.h"
#include "gui/preview/ProgramListBox.h"
#include "gui/probe/WidgetProbe.h"

#include <QApplication>
#include <QDir>
#include <QPaintEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

using namespace Qt::StringLiterals;
using namespace qarlin;
using namespace qarlin::gui;
using namespace qarlin::test;

namespace {

const QString cctv1 = u"CCTV-1"_s;
const QString cctv2 = u"CCTV-2"_s;
const QString hubei = u"湖北卫视"_s;

// Wednesday of CCTV-1 by row: 0 header, 1 06:00 … 5 12:00 (on the air at 12:10), 6 13:00 …
// 10 19:00, 11 "19;38", 12 20:00, 13 22:00, 14 a note.
constexpr int wednesday = 2;

// GoogleTest accepts only letters, digits and underscores in a parameter's name and needs the
// names to differ; this gives Dpi96 and Dpi192.
std::string dpiName(const testing::TestParamInfo<int>& info) {
    return "Dpi" + std::to_string(info.param);
}

// Collects what a widget is asked to repaint.
class PaintRecorder final : public QObject {
public:
    // Recording starts here, so a test first runs the event loop to get rid of repaints still
    // pending. Qt drops the filter when the recorder is destroyed.
    explicit PaintRecorder(QWidget& widget) { widget.installEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        // Returning false passes the event on, so the widget still paints as usual while it is
        // being watched.
        return false;
    }
};

// ---- start-up ---------------------------------------------------------------------------------

TEST(PreviewPageStart, TodaysTabFirstChannelAndAnEmptyListUntilTheFirstReload) {
    PreviewPageScene scene;
    PreviewPage& page = *scene.page;
    EXPECT_EQ(page.objectName(), u"PreviewPage"_s);
    TintedTreeView& tree = *page.channelTree();
    ASSERT_EQ(tree.topLevelItemCount(), 29);
    int channels = 0;
    // Channels hang directly below the groups, so adding up the groups' child counts gives the
    // whole number of channels.
    for (int g = 0; g < tree.topLevelItemCount(); ++g)
        channels += tree.topLevelItem(g)->childCount();
    EXPECT_EQ(channels, 93);
    EXPECT_EQ(tree.topLevelItem(0)->text(0), u"央视"_s);
    EXPECT_EQ(tree.topLevelItem(28)->text(0), u"其它"_s);
    ASSERT_EQ(page.dayTabs()->count(), 8);
    EXPECT_EQ(page.dayTabs()->tabText(0), u"周"_s);
    EXPECT_EQ(page.dayTabs()->tabText(7), u"日"_s);

    page.initialise();
    EXPECT_EQ(page.selectedTab(), 3) << "Wednesday";
    EXPECT_TRUE(tree.topLevelItem(0)->isExpanded());
    EXPECT_EQ(tree.currentItem(), scene.item(cctv1));
    // Eight lists exist, one per tab, and just the one of the selected tab may be visible.
    for (int tab = 0; tab < PreviewPage::tabCount; ++tab)
        EXPECT_EQ(scene.list(tab).isVisible(), tab == 3) << tab;
    EXPECT_EQ(scene.list(3).count(), 0) << "nothing is installed yet";

    scene.installCurrentWeek();
    page.reloadListings();
    EXPECT_EQ(scene.list(3).count(), 15);
    EXPECT_EQ(page.currentChannel(), &scene.channel(cctv1));
    EXPECT_EQ(page.currentDay(), wednesday);

    // Focus is put on a list first, so that the tree can have it below only because the page
    // passed it on.
    scene.list(3).setFocus();
    page.setFocus();
    EXPECT_TRUE(tree.hasFocus()) << "the page's focus goes to its first tab stop";
}

TEST(PreviewPageStart, TodaysTabFollowsTheWeekday) {
    struct Day {
        const char* now;
        int tab;
    };
    // The cases take Monday's first minute, Saturday's last and a Sunday. Sunday has to give tab
    // 7, since tab 0 is the week list and not a day.
    for (const Day day : {Day{"2011-04-11 00:00", 1}, Day{"2011-04-16 23:59", 6}, Day{"2011-04-17 08:00", 7}}) {
        SCOPED_TRACE(day.now);
        PreviewPageScene scene(ScreenScale(96, 96), QString::fromLatin1(day.now));
        scene.page->initialise();
        EXPECT_EQ(scene.page->selectedTab(), day.tab);
        EXPECT_TRUE(scene.list(day.tab).isVisible());
    }
}

// ---- layout and colours -----------------------------------------------------------------------

class PreviewPageLooks : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        scene.installCurrentWeek();
        scene.page->initialise();
        scene.page->reloadListings();
        QApplication::processEvents();
    }
    // The scale is declared before the scene because the scene's constructor takes it.
    ScreenScale scale{GetParam(), GetParam()};
    PreviewPageScene scene{scale};
};

TEST_P(PreviewPageLooks, TreeAboveTabsAboveListsAtTheScaledInsets) {
    PreviewPage& page = *scene.page;
    for (const QSize size :
         {QSize(scale.scaleX(240), scale.scaleY(200)), QSize(scale.scaleX(320), scale.scaleY(455))}) {
        page.resize(size);
        const int w = size.width();
        const int h = size.height();
        // The tree's share is four tenths of the height in whole pixels. At 96 dpi and 240 by 200,
        // q is 80: the tree is 79 high from y = 1, and the tabs start at 83 with a height of 116,
        // ending at y = 198.
        const int q = h * 4 / 10;
        const ScreenScale& s = scale;
        EXPECT_EQ(page.channelTree()->geometry(), QRect(s.scaleX(1), s.scaleY(1), w - s.scaleX(2), q - s.scaleY(1)));
        const QRect tabs(s.scaleX(1), q + s.scaleY(1) + s.scaleY(2), w - s.scaleX(2),
                         h - q - s.scaleY(1) - s.scaleY(2) - s.scaleY(1));
        EXPECT_EQ(page.dayTabs()->geometry(), tabs);
        EXPECT_EQ(tabs.bottom(), h - 1 - s.scaleY(1)) << "the tabs end scaleY(1) above the page's bottom";
        // The lists lie inside the tab control, so their geometry is relative to it: they start
        // where the tab row ends and keep a scaled margin of 1 at the left, right and bottom.
        const int top = page.dayTabs()->tabRowBottom();
        for (int tab = 0; tab < PreviewPage::tabCount; ++tab)
            EXPECT_EQ(scene.list(tab).geometry(),
                      QRect(s.scaleX(1), top, tabs.width() - 2 * s.scaleX(1), tabs.height() - top - s.scaleX(1)));
    }
}

TEST_P(PreviewPageLooks, FramesTintsAndFacesInThePageColours) {
    PreviewPage& page = *scene.page;
    const QImage shot = renderWidget(page);
    const QRect tree = page.channelTree()->geometry();
    const QColor frame(24, 81, 132);

    // The outline just outside the tree, all round, and nothing of it further out.
    const QRect outline = tree.adjusted(-1, -1, 1, 1);
    // A count equal to the edge's full length means that no pixel of the line is missing, corners
    // included. The four checks together cover the whole outline.
    EXPECT_EQ(countColour(shot, QRect(outline.left(), outline.top(), outline.width(), 1), frame), outline.width());
    EXPECT_EQ(countColour(shot, QRect(outline.left(), outline.bottom(), outline.width(), 1), frame), outline.width());
    EXPECT_EQ(countColour(shot, QRect(outline.left(), outline.top(), 1, outline.height()), frame), outline.height());
    EXPECT_EQ(countColour(shot, QRect(outline.right(), outline.top(), 1, outline.height()), frame), outline.height());
    // At 96 dpi the outline already lies on the page's first column, so there is nothing further
    // out to sample; the check has effect at the larger scale.
    if (outline.left() > 0) {
        EXPECT_NE(pixelAt(shot, outline.left() - 1, tree.center().y()), frame);
    }

    // The tree's empty parts are tinted, the selected channel keeps the highlight.
    const QPoint treeOrigin = tree.topLeft() + page.channelTree()->viewport()->pos();
    const QRect groupRow = page.channelTree()->visualItemRect(page.channelTree()->topLevelItem(0));
    // Item rectangles are relative to the tree's viewport, so the viewport's origin in the page is
    // added before sampling. Three pixels from the right edge is beyond the text of the group's
    // row.
    const int tintX = treeOrigin.x() + page.channelTree()->viewport()->width() - 3;
    EXPECT_EQ(pixelAt(shot, tintX, treeOrigin.y() + groupRow.center().y()), TintedTreeView::tint);
    const QRect selectedRow = page.channelTree()->visualItemRect(scene.item(cctv1));
    EXPECT_NE(pixelAt(shot, treeOrigin.x() + selectedRow.left() + 1, treeOrigin.y() + selectedRow.center().y()),
              TintedTreeView::tint);

    // The tab control: white page area framed in the dark blue, the selected tab's face yellow,
    // the list inside the frame, yellow where it has no rows.
    const QRect tabs = page.dayTabs()->geometry();
    EXPECT_EQ(pixelAt(shot, tabs.left(), tabs.bottom() - 2), frame);
    EXPECT_EQ(pixelAt(shot, tabs.right(), tabs.bottom() - 2), frame);
    EXPECT_EQ(pixelAt(shot, tabs.center().x(), tabs.bottom()), frame);
    // Tab 3 is Wednesday, selected at start-up, and tab 5 serves as an unselected one. Their
    // rectangles are relative to the tab control and are moved to page coordinates.
    const QRect selectedTab = page.dayTabs()->itemRect(3).translated(tabs.topLeft());
    EXPECT_EQ(pixelAt(shot, selectedTab.left() + scale.scaleX(4), selectedTab.center().y()),
              DayTabControl::selectedFace);
    const QRect otherTab = page.dayTabs()->itemRect(5).translated(tabs.topLeft());
    EXPECT_EQ(pixelAt(shot, otherTab.left() + scale.scaleX(4), otherTab.center().y()), DayTabControl::unselectedFace);
    const QRect list = scene.list(3).geometry().translated(tabs.topLeft());
    const QRect rows = scene.list(3).viewport()->geometry().translated(list.topLeft());
    EXPECT_EQ(pixelAt(shot, rows.right() - 2, rows.top() + 2), ProgramListBox::background);
    // right() is the list's last column, so adding scaleX(1) gives the last column of the margin
    // beside it, which is also the tab control's outermost column.
    EXPECT_EQ(pixelAt(shot, list.right() + 1 + (scale.scaleX(1) - 1), list.center().y()), frame)
        << "the frame shows right of the list";
}

INSTANTIATE_TEST_SUITE_P(Dpi, PreviewPageLooks, testing::Values(96, 192), dpiName);

// ---- filling the lists ------------------------------------------------------------------------

class PreviewPageTest : public testing::Test {
protected:
    void SetUp() override {
        scene.installCurrentWeek();
        scene.page->initialise();
        scene.page->reloadListings();
        QApplication::processEvents();
    }
    PreviewPage& page() { return *scene.page; }
    PreviewPageScene scene;
};

TEST_F(PreviewPageTest, WeekListSeparatesDaysThatHaveRowsButNotAfterSunday) {
    struct Case {
        QString channel;
        QStringList rows;
    };
    // Days without rows leave no trace in the week list. The separator closes each day that has
    // rows, so CCTV-2's list ends with one after Saturday, while a channel with no rows at all
    // gives an empty list.
    const Case cases[] = {
        {cctv2,
         {u"星期一"_s, u"经济信息联播"_s, u"—"_s, u"星期三"_s, u"生活"_s, u"经济半小时"_s, u"—"_s, u"星期六"_s,
          u"周末影院"_s, u"—"_s}},
        {hubei, {u"星期五"_s, u"湖北新闻"_s, u"—"_s}},
        {u"CCTV-3"_s, {}},
    };
    scene.clickTab(PreviewPage::weekTab);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel.toStdString());
        scene.choose(c.channel);
        EXPECT_EQ(PreviewPageScene::titles(scene.list(0)), c.rows);
    }
    // CCTV-1 has Sunday rows: 38 rows, the last one Sunday's, six separators.
    scene.choose(cctv1);
    const QStringList week = PreviewPageScene::titles(scene.list(0));
    ASSERT_EQ(week.size(), 38);
    // CCTV-1 has rows on seven days, but nothing follows Sunday, which leaves six separators among
    // the 38 rows.
    EXPECT_EQ(week.count(u"—"_s), 6);
    EXPECT_EQ(week.last(), u"人与自然"_s);
    EXPECT_EQ(week[5], u"—"_s) << "after Monday's five rows";
}

TEST_F(PreviewPageTest, TodayAndTheWeekScrollToTheProgrammeOnTheAirOtherDaysDoNot) {
    struct Case {
        const char* name;
        int tab;
        QString channel;
        int top;
    };
    // Row 15 of the week list comes from Monday's five rows and separator (0 to 5), Tuesday's
    // three rows and separator (6 to 9), and then row 5 of Wednesday, which starts at 10.
    const Case cases[] = {
        {"today: 12:00 is on the air", 3, cctv1, 5},
        {"the week: the same row, after Monday and Tuesday", 0, cctv1, 15},
        {"another day stays at its top", 1, cctv1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene.clickTab(c.tab);
        scene.choose(c.channel);
        EXPECT_EQ(scene.list(c.tab).topIndex(), c.top);
        scene.choose(u"CCTV-3"_s); // an empty channel, so the next case fills afresh
    }
    // Once the clock has passed every row, nothing is later: the list stays where it is.
    scene.clock.setLocal(u"2011-04-13 23:30"_s);
    // The loop left CCTV-3 chosen, so choosing CCTV-1 fills the list anew at the later time. The
    // last timed row is 22:00, so at 23:30 no later row is left to look for.
    scene.clickTab(3);
    scene.choose(cctv1);
    EXPECT_EQ(scene.list(3).topIndex(), 0);
}

TEST_F(PreviewPageTest, HorizontalExtentIsTheWidestTitleAndTheFixedColumns) {
    const ProgramListBox& list = scene.list(3);
    const QFontMetrics metrics = list.fontMetrics();
    const int widest = metrics.horizontalAdvance(u"以上节目如有变动，以当天播出为准"_s);
    // Makes sure that the title taken as the widest really is the widest in the list; otherwise
    // the sum below would be compared with the wrong row.
    for (int row = 0; row < list.count(); ++row)
        ASSERT_LE(metrics.horizontalAdvance(list.entryAt(row)->title), widest);
    // The fixed part is 17 pixels for the booking mark with its margins (1 + 14 + 2) and 58 for
    // the time, unscaled at 96 dpi.
    EXPECT_EQ(list.horizontalExtent(), widest + 1 + 14 + 2 + 58);

    // A larger font measures anew.
    QFont larger = page().font();
    larger.setPixelSize(larger.pixelSize() * 2);
    page().setFont(larger);
    // Going to another channel and back refills the list, so the extent is measured with the new
    // font.
    scene.choose(cctv2);
    scene.choose(cctv1);
    const int wider = list.fontMetrics().horizontalAdvance(u"以上节目如有变动，以当天播出为准"_s);
    ASSERT_GT(wider, widest);
    EXPECT_EQ(list.horizontalExtent(), wider + 1 + 14 + 2 + 58);
}

TEST_F(PreviewPageTest, ADayTabFillsItsListOnceAndKeepsItUntilTheChannelChanges) {
    ProgramListBox& today = scene.list(3);
    // A selection does not survive refilling, so finding row 7 still selected after the trip to
    // Friday proves that the list was left alone.
    today.setCurrentSelection(7);
    scene.clickTab(5);
    EXPECT_EQ(page().selectedTab(), 5);
    EXPECT_FALSE(today.isVisible());
    EXPECT_TRUE(scene.list(5).isVisible());
    EXPECT_EQ(PreviewPageScene::titles(scene.list(5)), QStringList({u"星期五"_s, u"朝闻天下"_s}));
    EXPECT_EQ(scene.list(5).topIndex(), 0);
    scene.clickTab(3);
    EXPECT_EQ(today.currentSelection(), 7) << "kept, not refilled";
    EXPECT_EQ(page().currentDay(), wednesday);

    scene.choose(cctv2);
    EXPECT_EQ(scene.list(5).count(), 0) << "another channel empties the other lists";
    // The list of the selected tab is refilled at once for the new channel; the others stay empty
    // until their tab is chosen.
    EXPECT_EQ(PreviewPageScene::titles(today), QStringList({u"星期三"_s, u"生活"_s, u"经济半小时"_s}));
    EXPECT_EQ(page().currentChannel(), &scene.channel(cctv2));
}

TEST_F(PreviewPageTest, AGroupItemLeavesTheShownListAndEmptiesTheOthers) {
    scene.clickTab(5);
    // Visiting Friday and coming back leaves two filled lists, one shown and one hidden, so the
    // test can tell how each is treated.
    scene.clickTab(3);
    ASSERT_GT(scene.list(5).count(), 0);
    const QStringList shown = PreviewPageScene::titles(scene.list(3));
    scene.choose(u"央视"_s);
    EXPECT_EQ(PreviewPageScene::titles(scene.list(3)), shown);
    EXPECT_EQ(scene.list(5).count(), 0);
    // The shown rows still belong to CCTV-1, so it stays the page's channel although the tree's
    // current item is now a group.
    EXPECT_EQ(page().currentChannel(), &scene.channel(cctv1));
    // A day chosen now has no channel to fill it from.
    scene.clickTab(1);
    EXPECT_TRUE(scene.list(1).isVisible());
    EXPECT_EQ(scene.list(1).count(), 0);
}

TEST_F(PreviewPageTest, WithoutATreeSelectionNoListIsShown) {
    // This deselects the item but leaves it current, so the page has to go by the selection and
    // not by the current item.
    page().channelTree()->clearSelection();
    scene.clickTab(5);
    for (int tab = 0; tab < PreviewPage::tabCount; ++tab)
        EXPECT_FALSE(scene.list(tab).isVisible()) << tab;
    // Choosing a channel again shows the chosen day's rows.
    scene.choose(cctv1);
    EXPECT_TRUE(scene.list(5).isVisible());
    // The tab clicked while nothing was selected is still the chosen one, so Friday's header and
    // single programme appear.
    EXPECT_EQ(scene.list(5).count(), 2);
}

// ---- booking ----------------------------------------------------------------------------------

TEST_F(PreviewPageTest, BookUnbookAndToggleOnlyChangeBookableRowsNotBookedByARule) {
    enum class Op { Book, Unbook, Toggle, DoubleTap, Enter };
    // booked and byRule are written into the entry before the operation, after is the flag
    // expected once it is done, and changed tells whether the page must report a change and
    // repaint the mark.
    struct Case {
        const char* name;
        int row;
        std::int32_t booked;
        std::int32_t byRule;
        Op op;
        std::int32_t after;
        bool changed;
    };
    // A row can be booked only if it has a proper time: the header, the time written with a
    // semicolon and the closing note stay at 0. A rule's mark locks the row both ways, with or
    // without a booking. A flag of 2 counts as not booked, so toggling it gives 1.
    const Case cases[] = {
        {"book a plain row", 5, 0, 0, Op::Book, 1, true},
        {"book a booked row", 5, 1, 0, Op::Book, 1, false},
        {"unbook a booked row", 5, 1, 0, Op::Unbook, 0, true},
        {"unbook an unbooked row", 5, 0, 0, Op::Unbook, 0, false},
        {"toggle on", 5, 0, 0, Op::Toggle, 1, true},
        {"toggle off", 5, 1, 0, Op::Toggle, 0, true},
        {"toggle a flag other than 1", 5, 2, 0, Op::Toggle, 1, true},
        {"double tap flips", 6, 0, 0, Op::DoubleTap, 1, true},
        {"double tap flips back", 6, 1, 0, Op::DoubleTap, 0, true},
        {"Enter flips", 7, 1, 0, Op::Enter, 0, true},
        {"header row", 0, 0, 0, Op::Book, 0, false},
        {"semicolon time", 11, 0, 0, Op::Book, 0, false},
        {"note without time", 14, 0, 0, Op::Toggle, 0, false},
        {"rule booking cannot be unbooked", 10, 1, 1, Op::Unbook, 1, false},
        {"rule booking cannot be toggled", 10, 1, 1, Op::DoubleTap, 1, false},
        {"rule mark without booking cannot be booked", 10, 0, 1, Op::Book, 0, false},
    };
    ProgramListBox& list = scene.list(3);
    list.setFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This is the entry the list shows, so setting its fields puts the row in the state the
        // case starts from without going through the page.
        const EntryPtr entry = scene.entry(cctv1, wednesday, c.row);
        entry->booked = c.booked;
        entry->bookedByRule = c.byRule;
        // The page's flag stays set until cleared, so without this a case that changes nothing
        // would see the change of the one before.
        page().clearBookingsChanged();
        list.setCurrentSelection(c.row);
        // Changing the selection asks for a repaint too. It is carried out here, before the
        // recorder exists, so that it cannot be mistaken for the repaint of the mark.
        QApplication::processEvents();
        PaintRecorder paints(*list.viewport());
        switch (c.op) {
        case Op::Book:
            page().book();
            break;
        case Op::Unbook:
            page().unbook();
            break;
        case Op::Toggle:
            page().toggleBooking();
            break;
        case Op::DoubleTap: {
            const QPoint at = list.visualRect(list.model()->index(c.row, 0)).center();
            QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, at);
            // The request travels through the event loop, so the flag must still be unchanged
            // right after the input.
            EXPECT_EQ(entry->booked, c.booked) << "handled after the tap";
            break;
        }
        case Op::Enter:
            QTest::keyClick(&list, Qt::Key_Return);
            EXPECT_EQ(entry->booked, c.booked) << "handled after the key";
            break;
        }
        QApplication::processEvents(); // the request
        QApplication::processEvents(); // the repaint it asked for
        EXPECT_EQ(entry->booked, c.after);
        EXPECT_EQ(page().bookingsChanged(), c.changed);
        if (c.changed) {
            // The painted region may be larger; it just has to cover the whole mark cell of the
            // row.
            EXPECT_TRUE(paints.painted.contains(list.markCell(c.row))) << "the mark cell is repainted";
        }
    }
}

TEST_F(PreviewPageTest, ANewMarkShowsAfterBooking) {
    ProgramListBox& list = scene.list(3);
    // Row 6 starts at 13:00, after the clock's 12:10, so its mark has the colour of a booking that
    // has not started.
    list.setCurrentSelection(6);
    page().book();
    QApplication::processEvents();
    const QImage shot = renderWidget(*list.viewport());
    const QRect cell = list.markCell(6);
    EXPECT_EQ(pixelAt(shot, cell.left() + 3, cell.top() + 7), QColor(255, 138, 31)) << "booked, not started";
}

TEST_F(PreviewPageTest, RequestsForARowNoLongerSelectedOrWithoutSelectionDoNothing) {
    ProgramListBox& list = scene.list(3);
    list.setFocus();
    // The current row remains after this, so the key press below meets a list that has a current
    // row but no selected one.
    list.selectionModel()->clearSelection();
    QTest::keyClick(&list, Qt::Key_Space); // asks with no row; Space then selects the current row
    QApplication::processEvents();
    EXPECT_FALSE(page().bookingsChanged());

    list.setCurrentSelection(6);
    QTest::keyClick(&list, Qt::Key_Return);
    // The queued request is for row 6, but row 7 is selected by the time it is handled. The
    // request is dropped, and neither row may be booked.
    list.setCurrentSelection(7); // moved before the request came through
    QApplication::processEvents();
    EXPECT_FALSE(page().bookingsChanged());
    EXPECT_EQ(scene.entry(cctv1, wednesday, 6)->booked, 0);
    EXPECT_EQ(scene.entry(cctv1, wednesday, 7)->booked, 0);
}

TEST_F(PreviewPageTest, RepaintBookingMarksRepaintsTheMarkStripOfTheShownList) {
    ProgramListBox& list = scene.list(3);
    // The extent is made wide enough for the list to scroll sideways through the positions below;
    // the assertion in the loop confirms that each position was really reached.
    list.setHorizontalExtent(600);
    QApplication::processEvents();
    struct Case {
        int position;
        int stripWidth; // 0: nothing repainted
    };
    // The strip is 17 pixels wide (1 + 14 + 2) and scrolls with the rows, so 17 less the position
    // stays in view: 7 at position 10, 1 at 16 and none from 17 on.
    for (const Case c : {Case{0, 17}, Case{10, 7}, Case{16, 1}, Case{17, 0}, Case{40, 0}}) {
        SCOPED_TRACE(c.position);
        list.setHorizontalPosition(c.position);
        ASSERT_EQ(list.horizontalPosition(), c.position);
        QApplication::processEvents();
        PaintRecorder paints(*list.viewport());
        page().repaintBookingMarks();
        QApplication::processEvents();
        // A region with nothing painted has a null bounding rectangle, equal to QRect(), so the
        // same comparison serves for no repaint.
        EXPECT_EQ(paints.painted.boundingRect(),
                  c.stripWidth == 0 ? QRect() : QRect(0, 0, c.stripWidth, list.viewport()->height()));
    }
}

// ---- previous and next booking ----------------------------------------------------------------

class PreviewPageBookings : public PreviewPageTest {
protected:
    void SetUp() override {
        // The base set-up loads the listings, and the bookings are written into those entries
        // afterwards, as a reload replaces the entries.
        PreviewPageTest::SetUp();
        // CCTV-1: Monday 12:00; Wednesday 09:00, 19:00 and the rule's 20:00; Friday 07:00.
        // CCTV-2: Monday 08:00. 湖北卫视: Friday 19:35.
        book(cctv1, 0, 3);
        book(cctv1, wednesday, 3);
        book(cctv1, wednesday, 10);
        book(cctv1, wednesday, 12, 1);
        book(cctv1, 4, 1);
        book(cctv2, 0, 1);
        book(hubei, 4, 1);
    }
    // Writes the flags straight into the catalog's entry instead of using the page, which can set
    // a rule's mark as well and leaves the page's changed flag alone. Row counts from the day's
    // header, so Monday's first programme is row 1.
    void book(const QString& channel, int day, int row, std::int32_t byRule = 0) {
        const EntryPtr entry = scene.entry(channel, day, row);
        entry->booked = 1;
        entry->bookedByRule = byRule;
    }
    // The user shows `tab` with `channel`'s rows and selects `row` (-1: none).
    void start(const QString& channel, int tab, int row) {
        // CCTV-3 has no rows; passing through it empties the lists, so each case starts with
        // freshly filled ones.
        scene.choose(u"CCTV-3"_s);
        scene.clickTab(tab);
        scene.choose(channel);
        scene.shownList().setCurrentSelection(row);
    }
    struct Where {
        QString channel;
        int tab;
        int row;
    };
    Where where() {
        return {page().channelTree()->currentItem()->text(0), page().selectedTab(),
                scene.shownList().currentSelection()};
    }
};

TEST_F(PreviewPageBookings, SearchForwardAndBackInCatalogOrderWithoutWrapping) {
    struct Case {
        const char* name;
        Where from;
        bool next;
        Where to;
        int top; // -1: any
    };
    // The week list is searched up to the nearest separator. From CCTV-1's row 4, Monday's last,
    // the next row is separator 5, and going back from row 6 meets the same one, so nothing moves.
    // CCTV-2's week list ends with a separator, so a backward search starting below its last row
    // stops at once as well.
    const Case cases[] = {
        {"next in the same list", {cctv1, 3, 5}, true, {cctv1, 3, 10}, -1},
        {"a rule booking counts", {cctv1, 3, 10}, true, {cctv1, 3, 12}, -1},
        {"next from the last booking of the day goes to Friday", {cctv1, 3, 12}, true, {cctv1, 5, 1}, 0},
        {"next from the last row goes to the next channel", {cctv1, 5, 1}, true, {cctv2, 1, 1}, 0},
        {"and on to a later group", {cctv2, 1, 1}, true, {hubei, 5, 1}, 0},
        {"nothing after the last booking: no wrap", {hubei, 5, 1}, true, {hubei, 5, 1}, -1},
        {"next without a selection starts at the first row", {cctv1, 3, -1}, true, {cctv1, 3, 3}, -1},
        {"previous in the same list", {cctv1, 3, 5}, false, {cctv1, 3, 3}, -1},
        {"previous from the first booking of the day goes to Monday", {cctv1, 3, 3}, false, {cctv1, 1, 3}, 0},
        {"previous goes back a day with the row 3 rows below the top", {cctv1, 5, 0}, false, {cctv1, 3, 12}, 9},
        {"nothing before the first booking", {cctv1, 1, 3}, false, {cctv1, 1, 3}, -1},
        {"previous from the first row goes to the channel before", {cctv2, 1, 1}, false, {cctv1, 5, 1}, 0},
        {"previous without a selection starts below the last row", {cctv1, 3, -1}, false, {cctv1, 3, 12}, -1},
        {"previous skips channels without bookings", {hubei, 5, 0}, false, {cctv2, 1, 1}, 0},
        {"next from the week list starts at Monday and shows the day", {cctv1, 0, -1}, true, {cctv1, 1, 3}, 0},
        {"previous from the week list skips its channel", {cctv2, 0, 1}, false, {cctv1, 5, 1}, 0},
        {"previous below a week list that ends with a separator does nothing",
         {cctv2, 0, -1},
         false,
         {cctv2, 0, -1},
         -1},
        {"next before a separator in the week list does nothing", {cctv1, 0, 4}, true, {cctv1, 0, 4}, -1},
        {"previous after a separator in the week list does nothing", {cctv1, 0, 6}, false, {cctv1, 0, 6}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.from.channel, c.from.tab, c.from.row);
        if (c.next)
            page().nextBooking();
        else
            page().previousBooking();
        const Where found = where();
        EXPECT_EQ(found.channel, c.to.channel);
        EXPECT_EQ(found.tab, c.to.tab);
        EXPECT_EQ(found.row, c.to.row);
        EXPECT_TRUE(scene.shownList().isVisible());
        // The scroll position is compared where the search opened another list; a hit within the
        // shown list may leave it as it was, marked by -1.
        if (c.top >= 0) {
            EXPECT_EQ(scene.shownList().topIndex(), c.top);
        }
        // The week tab belongs to no single day, so tab - 1 would not be a valid index there, and
        // a row of -1 has no entry to compare.
        if (found.row >= 0 && c.to.tab != 0) {
            EXPECT_EQ(scene.shownList().sharedEntryAt(found.row), scene.entry(c.to.channel, c.to.tab - 1, found.row));
            // The lowest bit of the flag is what marks a row as booked.
            EXPECT_EQ(scene.shownList().entryAt(found.row)->booked & 1, 1);
        }
    }
}

TEST_F(PreviewPageBookings, TheGroupOfAFoundChannelIsExpanded) {
    // The group has to be collapsed beforehand, or finding it expanded later would prove nothing.
    ASSERT_FALSE(scene.item(hubei)->parent()->isExpanded());
    start(cctv2, 1, 1);
    page().nextBooking();
    EXPECT_TRUE(scene.item(hubei)->parent()->isExpanded());
    EXPECT_EQ(page().currentChannel(), &scene.channel(hubei));
    // The search left Monday's tab for Friday's, so list 1 is now one of the hidden lists.
    EXPECT_EQ(scene.list(1).count(), 0) << "the other lists were emptied for the new channel";
}

TEST_F(PreviewPageBookings, SearchStartsFromTheShownListAfterGoingBackToAFilledDay) {
    start(cctv1, 3, -1);
    scene.clickTab(5); // fills Friday
    scene.clickTab(3); // back to Wednesday, kept as it was
    // Friday was the last list to be filled. With row 5 selected in Wednesday's list, the next
    // booking must be its row 10; a search still tied to Friday's rows would end elsewhere.
    scene.shownList().setCurrentSelection(5);
    page().nextBooking();
    const Where found = where();
    EXPECT_EQ(found.tab, 3);
    EXPECT_EQ(found.row, 10) << "Wednesday's 19:00, not a row of the day filled last";
}

// ---- the programme on the air -----------------------------------------------------------------

TEST_F(PreviewPageTest, CurrentProgrammeShowsTodayScrolledWithItsTopRowSelected) {
    struct Case {
        const char* name;
        int fromTab;
        bool emptyToday;
    };
    for (const Case c : {Case{"from another day, today filled", 5, false}, Case{"today empty", 5, true},
                         Case{"on today's tab already", 3, false}}) {
        SCOPED_TRACE(c.name);
        scene.clickTab(c.fromTab);
        if (c.emptyToday) {
            scene.choose(u"CCTV-3"_s);
            scene.choose(cctv1); // fills only the shown day
            ASSERT_EQ(scene.list(3).count(), c.fromTab == 3 ? 15 : 0);
        }
        // The list is scrolled back to its top so that a top row of 5 afterwards is the work of
        // showCurrentProgramme and not a leftover.
        scene.list(3).setTopIndex(0);
        page().showCurrentProgramme();
        EXPECT_EQ(page().selectedTab(), 3);
        EXPECT_TRUE(scene.list(3).isVisible());
        // Checks that the tab left behind is hidden. When the case starts on today's tab there is
        // none, so Friday's list stands in for it.
        EXPECT_FALSE(scene.list(c.fromTab == 3 ? 5 : c.fromTab).isVisible());
        EXPECT_EQ(scene.list(3).topIndex(), 5);
        EXPECT_EQ(scene.list(3).currentSelection(), 5);
    }
}

// Late in the day fewer rows follow the programme on the air than the list shows, so the list
// cannot scroll it to the top: the row on the air is still the one selected, not the top row.
TEST_F(PreviewPageTest, CurrentProgrammeNearTheDaysEndSelectsTheRowOnTheAir) {
    struct Case {
        const char* now;
        int onAir;
    };
    // Both times fall between row 12 at 20:00 and row 13 at 22:00, the second one a minute before
    // the change.
    for (const Case c : {Case{"2011-04-13 20:30", 12}, Case{"2011-04-13 21:59", 12}}) {
        SCOPED_TRACE(c.now);
        const QDateTime local = QDateTime::fromString(QString::fromLatin1(c.now), u"yyyy-MM-dd HH:mm"_s);
        scene.clock.setNowMs(QDateTime(local.date(), local.time(), QTimeZone("Asia/Shanghai")).toMSecsSinceEpoch());
        // Starting from Friday means the page has to switch to today's tab itself before it can
        // select the row.
        scene.clickTab(5);
        page().showCurrentProgramme();
        ASSERT_EQ(page().selectedTab(), 3);
        ASSERT_LT(scene.list(3).topIndex(), c.onAir) << "the list could not scroll the row on the air to its top";
        EXPECT_EQ(scene.list(3).currentSelection(), c.onAir);
    }
}

TEST_F(PreviewPageTest, TheRowOnTheAirHasItsTimeOnATint) {
    struct Case {
        const char* now;
        int tab;
        int onAir; // the row drawn as on the air, -1 for none of this list
    };
    // At 05:00 on Wednesday the day's first programme, at 06:00, has not begun, so Tuesday's row 2
    // is on the air and Wednesday's list marks nothing. Row 23 of the week list is Wednesday's row
    // 13 after the ten rows of Monday and Tuesday with their separators.
    const Case cases[] = {
        {"2011-04-13 12:10", 3, 5},
        {"2011-04-13 05:00", 2, 2}, // Tuesday's last row lasts until Wednesday's first
        {"2011-04-13 05:00", 3, -1},
        {"2011-04-13 23:00", PreviewPage::weekTab, 23}, // Wednesday's 22:00 in the week list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.now) + " tab " + std::to_string(c.tab));
        scene.clock.setLocal(QString::fromLatin1(c.now));
        scene.clickTab(c.tab);
        ProgramListBox& list = scene.list(c.tab);
        // Without a selection no highlight can cover the tint, and scrolling to the row before the
        // expected one brings that row into view. With -1 expected, the list is put at its top.
        list.setCurrentSelection(-1);
        list.setTopIndex(std::max(0, c.onAir - 1));
        const QImage shot = renderWidget(*list.viewport());
        // Holds -1 while no tinted row has been seen, the row after the first one, and -2 after a
        // second. As no case expects -2, two tinted rows fail the test.
        int tinted = -1;
        for (int row = 0; row < list.count(); ++row) {
            const QRect rect = list.itemRect(row);
            const ProgramEntry* entry = list.entryAt(row);
            // Separators, rows without a time and rows whose middle lies outside the viewport have
            // no time background to sample.
            if (entry == nullptr || entry->timeText.isEmpty() || !list.viewport()->rect().contains(rect.center()))
                continue;
            const int timeLeft = scene.scale.scaleX(1) + scene.scale.scaleX(14) + scene.scale.scaleX(2);
            if (pixelAt(shot, timeLeft - 1, rect.top() + 1) == ProgramListBox::onAirBackground)
                tinted = tinted == -1 ? row : -2;
        }
        EXPECT_EQ(tinted, c.onAir);
        if (c.onAir >= 0) {
            EXPECT_EQ(list.paintedOnAir(), list.entryAt(c.onAir));
        }
    }
    // A list of several channels' rows (the booked list) marks none.
    scene.list(3).setOnAirChannel(nullptr);
    // paintedOnAir tells what the last painting marked, so the list has to be rendered again
    // before it is asked.
    renderWidget(*scene.list(3).viewport());
    EXPECT_EQ(scene.list(3).paintedOnAir(), nullptr);
}

// ---- reload -----------------------------------------------------------------------------------

TEST_F(PreviewPageTest, ReloadRefillsTheShownListWithNewEntriesAndEmptiesTheOthers) {
    scene.clickTab(5);
    scene.clickTab(3);
    // Weak pointers do not keep the entries alive, so they expire exactly when the last list or
    // catalog reference is gone. One comes from the shown list and one from a hidden list that was
    // filled before.
    const std::weak_ptr<ProgramEntry> old = scene.list(3).sharedEntryAt(5);
    const std::weak_ptr<ProgramEntry> oldFriday = scene.list(5).sharedEntryAt(1);
    // The new file for CCTV-1 has Wednesday alone: its header and nine programmes make ten rows,
    // with 12:00 at row 4, where the old week had it at row 5.
    scene.data.write(QDir(scene.data.path()).relativeFilePath(scene.store.currentWeekFolder() + u"01.txt"_s),
                     "星期三\n06:00\t甲\n08:00\t乙\n10:00\t丙\n12:00\t午间新闻\n14:00\t下午剧场\n16:00\t丁\n"
                     "18:00\t戊\n20:00\t己\n22:00\t庚\n");
    page().reloadListings();
    EXPECT_TRUE(old.expired()) << "no list keeps a replaced row";
    EXPECT_TRUE(oldFriday.expired());
    const QStringList rows = PreviewPageScene::titles(scene.list(3));
    ASSERT_EQ(rows.size(), 10);
    EXPECT_EQ(rows[4], u"午间新闻"_s);
    EXPECT_EQ(scene.list(3).topIndex(), 4) << "scrolled to the programme on the air";
    for (int tab = 0; tab < PreviewPage::tabCount; ++tab)
        if (tab != 3) {
            EXPECT_EQ(scene.list(tab).count(), 0) << tab;
        }
}

TEST_F(PreviewPageTest, ReloadWithAGroupSelectedRefillsFromTheChannelTheListShowed) {
    scene.choose(u"央视"_s);
    const std::weak_ptr<ProgramEntry> old = scene.list(3).sharedEntryAt(5);
    // With a group selected the tree names no channel, so the page has to reload for CCTV-1, whose
    // rows the list was showing.
    page().reloadListings();
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(scene.list(3).count(), 15);
    // Equal pointers prove that the list now shares the entry the reload put into the catalog.
    EXPECT_EQ(scene.list(3).sharedEntryAt(5), scene.entry(cctv1, wednesday, 5));
}

TEST(PreviewPageReload, TheNextWeeksListingsShowMonday) {
    PreviewPageScene scene;
    // Listings go into the next week's folder alone while the clock stays on Wednesday of the week
    // before, so the page starts on tab 3 and the reload moves it to Monday.
    scene.installNextWeek();
    scene.page->initialise();
    ASSERT_EQ(scene.page->selectedTab(), 3);
    scene.page->reloadListings();
    EXPECT_EQ(scene.page->selectedTab(), 1);
    EXPECT_TRUE(scene.list(1).isVisible());
    EXPECT_FALSE(scene.list(3).isVisible());
    EXPECT_EQ(PreviewPageScene::titles(scene.list(1)).mid(0, 3),
              QStringList({u"2011/4/11"_s, u"星期一"_s, u"朝闻天下"_s}));
    // The header row says 2011/4/11, yet the programme starts on 2011-04-18: the date comes from
    // the week the folder stands for, not from the text in the file.
    EXPECT_EQ(scene.list(1).entryAt(2)->start, scene.clock.localSecs(u"2011-04-18 07:00"_s));
}

TEST_F(PreviewPageTest, BookingsChangedIsClearedOnlyOnRequest) {
    EXPECT_FALSE(page().bookingsChanged());
    scene.list(3).setCurrentSelection(6);
    page().book();
    // The row ends as it began, but the flag stays set, because it records that bookings were
    // touched and not whether the result differs.
    page().unbook();
    EXPECT_TRUE(page().bookingsChanged());
    // The flag is cleared through the base class, which is enough for code that does not know the
    // page itself.
    BookingsChangedFlag& flag = page();
    flag.clearBookingsChanged();
    EXPECT_FALSE(page().bookingsChanged());
}

} // namespace
