/*
 * Checks the window around the grid view: which day and programme it opens on, what it keeps when
 * the day, the rows or the channel filter change, and what its signals carry. GridWindowScene
 * works with the catalog's own channels; GridWindowGroups adds a user's channel and a list of
 * favourites. In both, the window reads a catalog that the test owns and can change. Changes to it
 * show up only after the test calls reload() or favouritesChanged(). The clock stands at Wednesday
 * 12:10, so showToday() picks day 2 and the programme on the air then.
 */
#include "gui/grid/ProgrammeGridWindow.h"

#include "GridWeek.h"
#include "gui/controls/ChannelGroupBox.h"
#include "gui/grid/ProgrammeGridView.h"
#include "gui/probe/WidgetProbe.h"

#include "core/schedule/ChannelList.h"
#include "core/schedule/ScheduleStore.h"
#include "support/TempDataFolder.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace qarlin;
using namespace qarlin::gui;
using namespace qarlin::test;

namespace {

constexpr int wednesday = 2;
constexpr int friday = 4;

class GridWindowScene : public testing::Test {
protected:
    GridWindowScene() {
        week.add(0, wednesday, u"09:00"_s, u"上午剧场"_s);
        news = week.add(0, wednesday, u"12:00"_s, u"新闻30分"_s);
        week.add(0, wednesday, u"13:00"_s, u"电视剧"_s);
        week.add(1, wednesday, u"11:00"_s, u"生活"_s);
        // Friday has rows for CCTV-2 only, so changing to that day leaves CCTV-1's line without
        // cells.
        week.add(1, friday, u"08:00"_s, u"周末"_s);
        week.add(1, friday, u"12:00"_s, u"午间"_s);
        window = std::make_unique<ProgrammeGridWindow>(week.catalog, store, week.clock, ScreenScale(96, 96));
    }

    GridWeek week;
    TempDataFolder data;
    ScheduleStore store{data.path(), week.clock};
    EntryPtr news;
    // Declared last and so destroyed first, before the catalog, the store and the clock it was
    // given.
    std::unique_ptr<ProgrammeGridWindow> window;
};

TEST_F(GridWindowScene, OpensOnTodayWithTheProgrammeOnTheAirChosenAndNowInView) {
    window->showToday();
    ASSERT_TRUE(showActive(*window));
    EXPECT_EQ(window->windowTitle(), u"节目表格"_s);
    EXPECT_EQ(window->weekMonday(), QDate(2011, 4, 11));
    EXPECT_EQ(window->dayTabs().currentIndex(), wednesday);
    EXPECT_EQ(window->dayTabs().tabText(wednesday), u"周三 4/13"_s);
    EXPECT_EQ(window->dayTabs().tabTextColor(wednesday), ProgrammeGridWindow::todayLabel);
    EXPECT_NE(window->dayTabs().tabTextColor(friday), ProgrammeGridWindow::todayLabel);

    ProgrammeGridView& view = window->view();
    ASSERT_NE(view.currentCell(), nullptr);
    // The 12:00 row is on the air at 12:10, and the pointer comparison proves it is this very
    // entry.
    EXPECT_EQ(view.currentCell()->entry, news);
    const GridMetrics& m = view.grid().metrics();
    const int nowX = m.channelColumn + view.grid().xOf(week.clock.nowSecs()) - view.horizontalScrollBar()->value();
    // Strictly between the channel column and the right edge, so the current time is neither under
    // the names nor outside the window.
    EXPECT_GT(nowX, m.channelColumn);
    EXPECT_LT(nowX, view.viewport()->width());
    // Either the view has the focus itself or the window hands its focus on to it.
    EXPECT_TRUE(view.hasFocus() || window->focusProxy() == &view);
}

TEST_F(GridWindowScene, AnotherDayKeepsTheChannelAndTheTimeOfDay) {
    window->showToday();
    ASSERT_TRUE(showActive(*window));
    QTest::keyClick(&window->view(), Qt::Key_Down); // CCTV-2 at 12:10: 生活
    ASSERT_EQ(window->view().currentCell()->entry->title, u"生活"_s);

    QTabBar& tabs = window->dayTabs();
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(friday).center());
    EXPECT_EQ(window->shownDay(), friday);
    EXPECT_EQ(window->view().position().line, 1);
    // The time of day is carried over, not the instant: Wednesday 12:10 becomes Friday 12:10,
    // which falls in the programme from 12:00.
    EXPECT_EQ(window->view().position().anchor, week.at(friday, u"12:10"_s));
    ASSERT_NE(window->view().currentCell(), nullptr);
    EXPECT_EQ(window->view().currentCell()->entry->title, u"午间"_s);
    EXPECT_TRUE(window->view().grid().lines()[0].cells.empty()) << "CCTV-1 has no Friday";
}

TEST_F(GridWindowScene, AReloadMakesTheCellsAgainFromTheNewRowsAtTheSamePlace) {
    window->showToday();
    QTest::keyClick(&window->view(), Qt::Key_Down);
    const int h = window->view().horizontalScrollBar()->value();
    // A new edition of CCTV-2's Wednesday.
    week.channel(1).days[wednesday].clear();
    // Starts at 11:30, so the kept time of 12:10 still falls on it and the cursor finds a cell
    // again.
    const EntryPtr revised = week.add(1, wednesday, u"11:30"_s, u"生活（新版）"_s);
    window->reload();
    EXPECT_EQ(window->shownDay(), wednesday);
    EXPECT_EQ(window->view().position().line, 1);
    ASSERT_NE(window->view().currentCell(), nullptr);
    // The old row had the same channel and place, so only the pointer shows that the cells were
    // made from the new one.
    EXPECT_EQ(window->view().currentCell()->entry, revised);
    EXPECT_EQ(window->view().horizontalScrollBar()->value(), h);
}

// The view reports a line and a cell; the window turns them into a channel, a listing day and an
// entry, so a receiver needs no knowledge of the grid.
TEST_F(GridWindowScene, EnterAndSpaceNameTheCellsChannelDayAndRow) {
    window->showToday();
    ASSERT_TRUE(showActive(*window));
    QSignalSpy shown(window.get(), &ProgrammeGridWindow::showInListingsRequested);
    QSignalSpy toggled(window.get(), &ProgrammeGridWindow::toggleBookingRequested);
    QTest::keyClick(&window->view(), Qt::Key_Return);
    QTest::keyClick(&window->view(), Qt::Key_Space);
    ASSERT_EQ(shown.count(), 1);
    EXPECT_EQ(shown.at(0).at(0).value<const Channel*>(), &week.channel(0));
    EXPECT_EQ(shown.at(0).at(1).toInt(), wednesday);
    EXPECT_EQ(shown.at(0).at(2).value<EntryPtr>(), news);
    ASSERT_EQ(toggled.count(), 1);
    // The booking signal has the entry as its first argument, where the listings signal has the
    // channel.
    EXPECT_EQ(toggled.at(0).at(0).value<EntryPtr>(), news);
}

// 东方卫视 of the user's own after the catalog's channels; it and CCTV-2 are favourites.
class GridWindowGroups : public testing::Test {
protected:
    GridWindowGroups() {
        week.add(1, wednesday, u"11:00"_s, u"生活"_s);
        // The built-in channels take the indexes below this count, so it is the index of the
        // user's first channel.
        week.add(ChannelCatalog::builtInChannelCount, wednesday, u"12:00"_s, u"东方新闻"_s);
        window.setChannelList(&channels);
        window.showToday();
    }

    QStringList lines() const {
        QStringList names;
        for (const GridLine& line : window.view().grid().lines())
            names << line.channel->displayName;
        return names;
    }
    QString chosenChannel() const {
        const int line = window.view().position().line;
        // value() gives an empty string for an index out of range, and a cursor without a line
        // gives one too.
        return line >= 0 ? lines().value(line) : QString();
    }
    // A failed assertion only returns from this helper; the calling test goes on with the filter
    // unchanged.
    void choose(const QString& group) {
        const int index = window.groupFilter().findText(group);
        ASSERT_GE(index, 0) << group.toStdString();
        window.groupFilter().setCurrentIndex(index);
    }

    GridWeek week{{{1, u"东方卫视"_s}}};
    // The favourites are named with the user's channel first, but the filter is expected to list
    // them in catalog order, CCTV-2 first.
    ChannelList channels{week.catalog, {u"东方卫视"_s, u"CCTV-2"_s}};
    TempDataFolder data;
    ScheduleStore store{data.path(), week.clock};
    // Needs the catalog, the store and the clock, so it comes after them all.
    ProgrammeGridWindow window{week.catalog, store, week.clock, ScreenScale(96, 96)};
};

TEST_F(GridWindowGroups, TheUsersChannelsComeLastAndTheFilterKeepsTheChannelAndTime) {
    ASSERT_EQ(lines().size(), ChannelCatalog::builtInChannelCount + 1);
    EXPECT_EQ(lines().back(), u"东方卫视"_s);
    EXPECT_EQ(window.view().grid().lines().back().cells.size(), 1u);

    const std::int64_t noonTen = week.at(wednesday, u"12:10"_s);
    window.view().setPosition(GridCursor::at(window.view().grid(), 1, noonTen)); // CCTV-2
    const struct {
        QString group;
        QStringList lines; // empty: every channel
        QString chosen;
        QString cell;
    } steps[] = {
        {u"收藏"_s, {u"CCTV-2"_s, u"东方卫视"_s}, u"CCTV-2"_s, u"生活"_s},
        {u"更多频道"_s, {u"东方卫视"_s}, u"东方卫视"_s, u"东方新闻"_s},
        {week.catalog.groups().front().name, {}, u"CCTV-1"_s, QString()},
        {u"全部频道"_s, {}, u"CCTV-1"_s, QString()},
    };
    // Each step starts from where the one before it ended. 更多频道 has no CCTV-2, so the cursor goes
    // to the first line left, 东方卫视; the catalog's first group lacks that one in turn, so it goes
    // to CCTV-1. With all channels back it stays on CCTV-1, which has no rows here and so no cell.
    for (const auto& step : steps) {
        choose(step.group);
        const std::string what = step.group.toStdString();
        if (!step.lines.isEmpty()) {
            EXPECT_EQ(lines(), step.lines) << what;
        }
        EXPECT_EQ(chosenChannel(), step.chosen) << what;
        EXPECT_EQ(window.view().position().anchor, noonTen) << what;
        const GridCell* cell = window.view().currentCell();
        // No cell is compared as an empty title.
        EXPECT_EQ(cell != nullptr ? QString(cell->entry->title) : QString(), step.cell) << what;
    }
    EXPECT_EQ(lines().size(), ChannelCatalog::builtInChannelCount + 1);
}

TEST_F(GridWindowGroups, FollowsTheFavouritesWhileOpen) {
    choose(u"收藏"_s);
    // CCTV-1 joins at the top, again by catalog order and not by when it was added.
    channels.setFavourite(*week.catalog.findChannel(u"CCTV-1"), true);
    window.favouritesChanged();
    EXPECT_EQ(lines(), (QStringList{u"CCTV-1"_s, u"CCTV-2"_s, u"东方卫视"_s}));
    channels.setFavouriteNames({});
    window.favouritesChanged();
    // With no favourites left the filter falls back to all channels instead of showing an empty
    // grid.
    EXPECT_EQ(window.groupFilter().currentText(), u"全部频道"_s);
    EXPECT_EQ(lines().size(), ChannelCatalog::builtInChannelCount + 1);
}

} // namespace
