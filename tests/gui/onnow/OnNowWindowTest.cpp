/*
 * Drives the on-now window with key presses, mouse clicks and a hand-set clock, and checks it
 * through its signals, its model's rows and its accessible text. OnNowWindowTest copies the
 * fixture week into a temporary folder, loads it into the catalog, then opens and shows the
 * window, so its rows carry real programmes. OnNowGroupsScene loads no listings and leaves the
 * window unshown: it ties the window to a ChannelList and reads back what the group filter offers
 * and which rows a chosen group leaves. A change to that ChannelList reaches the window through
 * favouritesChanged.
 */
#include "gui/onnow/OnNowWindow.h"
#include "gui/controls/ChannelGroupBox.h"

#include "gui/onnow/OnNowList.h"
#include "gui/onnow/OnNowModel.h"
#include "gui/preview/PreviewPageScene.h"
#include "gui/probe/WidgetProbe.h"

#include "core/schedule/ChannelList.h"
#include "core/schedule/ListingLoader.h"
#include "core/schedule/ScheduleStore.h"
#include "support/ManualClock.h"
#include "support/TempDataFolder.h"

#include <QAccessible>
#include <QComboBox>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace qarlin;
using namespace qarlin::gui;
using namespace qarlin::test;

namespace {

// The window over the fixture week, opened on Wednesday 12:10 in Shanghai.
class OnNowWindowTest : public testing::Test {
protected:
    // The order matters: the files have to be in the store's current week folder before the loader
    // reads them, and the catalog has to be filled before the window opens over it.
    OnNowWindowTest() {
        installFixtureWeek(data, store.currentWeekFolder());
        ListingLoader(store, clock.timeZone()).loadAllListings(catalog);
        window.open();
    }

    // Showing waits for SetUp because ASSERT_TRUE returns from the function it stands in, which a
    // constructor cannot do.
    void SetUp() override { ASSERT_TRUE(showActive(window)); }

    OnNowList& list() { return *window.list(); }
    // The row depends on the group the filter shows at the moment, so it is looked up again after
    // a filter change rather than kept.
    int rowOf(const char16_t* name) { return window.model().rowOf(catalog.findChannel(QStringView(name))); }
    void choose(const char16_t* name) { list().setCurrentIndex(window.model().index(rowOf(name))); }
    QString text(int row) { return window.model().data(window.model().index(row), Qt::AccessibleTextRole).toString(); }

    // Members are built in this order: the store needs the clock and the folder's path, the window
    // needs the catalog and the clock. 2011-04-13 is a Wednesday, index 2 in a channel's days,
    // where Monday is 0.
    ManualClock clock{"Asia/Shanghai", u"2011-04-13 12:10"_s};
    TempDataFolder data;
    ScheduleStore store{data.path(), clock};
    ChannelCatalog catalog;
    OnNowWindow window{catalog, clock, ScreenScale(96, 96)};
};

TEST_F(OnNowWindowTest, EnterAndADoubleClickShowARowSpaceTogglesTheOneOnTheAir) {
    QSignalSpy shown(&window, &OnNowWindow::showRequested);
    QSignalSpy toggled(&window, &OnNowWindow::toggleRequested);
    const Channel* cctv1 = catalog.findChannel(u"CCTV-1");
    choose(u"CCTV-1");
    QTest::keyClick(&list(), Qt::Key_Return);
    ASSERT_EQ(shown.count(), 1);
    EXPECT_EQ(shown[0][0].value<const Channel*>(), cctv1);
    EXPECT_EQ(shown[0][1].toInt(), 2);
    // Comparing pointers shows that the signal hands out the catalog's own entry, not a copy. Row
    // 5 of Wednesday is the 12:00 programme, on the air at 12:10.
    EXPECT_EQ(shown[0][2].value<EntryPtr>().get(), cctv1->days[2][5].get());
    QTest::keyClick(&list(), Qt::Key_Space);
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_EQ(toggled[0][0].value<EntryPtr>().get(), cctv1->days[2][5].get());

    const QRect rect = list().visualRect(window.model().index(rowOf(u"CCTV-1")));
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list().viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseRelease(list().viewport(), Qt::LeftButton, {}, rect.center());
    // One request came from Enter, so the click and the double click together added exactly one:
    // the single click alone requests nothing.
    EXPECT_EQ(shown.count(), 2);

    // Nothing on the air yet: Enter shows the next programme, Space has nothing to book.
    choose(u"湖北卫视");
    QTest::keyClick(&list(), Qt::Key_Return);
    ASSERT_EQ(shown.count(), 3);
    // The channel's single row is on Friday, so the day sent is 4 although the clock stands on
    // Wednesday.
    EXPECT_EQ(shown[2][1].toInt(), 4);
    EXPECT_EQ(shown[2][2].value<EntryPtr>()->title, u"湖北新闻"_s);
    QTest::keyClick(&list(), Qt::Key_Space);
    EXPECT_EQ(toggled.count(), 1);
}

TEST_F(OnNowWindowTest, ReadsAsAListOfRowsNamedByTheirText) {
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(&list());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->role(), QAccessible::List);
    EXPECT_EQ(view->text(QAccessible::Name), u"正在播出"_s);
    const int row = rowOf(u"CCTV-1");
    // The accessible children are numbered like the model's rows, so a model row can be used
    // directly as the child index.
    QAccessibleInterface* item = view->child(row);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(QAccessible::Name), text(row));
    // The programme began at 12:00 and the next begins at 13:00, which leaves 50 minutes at 12:10.
    EXPECT_TRUE(text(row).startsWith(u"CCTV-1 12:00 新闻30分 还剩50分钟"_s));
}

TEST_F(OnNowWindowTest, FollowsTheClockFromChangeToChange) {
    // At 12:10:00 the first change is CCTV-1's 50 minutes becoming 49.
    EXPECT_EQ(window.followInterval(), 60 * 1000);
    // The clock is moved by hand and followClock is called directly, so the test waits for no
    // timer. At 13:00:20 the programme has 119 minutes 40 seconds left, shown rounded up as 120;
    // that figure next changes at 13:01:00, 40 seconds on.
    clock.setLocal(u"2011-04-13 13:00:20"_s);
    window.followClock();
    EXPECT_TRUE(text(rowOf(u"CCTV-1")).startsWith(u"CCTV-1 13:00 电视剧：渴望（第12集） 还剩120分钟"_s));
    EXPECT_EQ(window.followInterval(), 40 * 1000);
    window.close();
    EXPECT_EQ(window.followInterval(), -1);
}

TEST_F(OnNowWindowTest, TheGroupFilterShowsOneGroupAndKeepsTheChosenChannel) {
    const ChannelGroup& first = catalog.groups().front();
    EXPECT_EQ(window.model().rowCount(), catalog.channelCount());
    choose(u"CCTV-2");
    // Item 0 stands for all channels and no ChannelList is set here, so there is no favourites
    // item and the catalog's first group is item 1.
    window.groupFilter()->setCurrentIndex(1);
    EXPECT_EQ(window.model().rowCount(), first.channelCount());
    EXPECT_EQ(list().currentRow(), rowOf(u"CCTV-2"));
    EXPECT_EQ(window.model().rowAt(0)->channel, &first.channels.front());
    // A group without the chosen channel starts at its first row.
    window.groupFilter()->setCurrentIndex(static_cast<int>(catalog.groups().size()));
    // The leading all-channels item shifts the groups by one, so the last of n groups is item n,
    // not n - 1.
    EXPECT_EQ(window.model().rowCount(), catalog.groups().back().channelCount());
    EXPECT_EQ(list().currentRow(), 0);
    window.groupFilter()->setCurrentIndex(0);
    EXPECT_EQ(window.model().rowCount(), catalog.channelCount());
}

// A window over the catalog with the user's own channels `more` after the catalog's and the
// favourites as the settings keep them (in any order); no listings are needed to choose the rows.
struct OnNowGroupsScene {
    OnNowGroupsScene(const std::vector<UserChannel>& more, const QStringList& favourites)
        : catalog(more), channels(catalog, favourites) {
        // The window gets a pointer, so the list must outlive it; declaring channels before window
        // ensures that, as members are destroyed in reverse order.
        window.setChannelList(&channels);
    }

    QStringList offered() const {
        QStringList items;
        for (int i = 0; i < window.groupFilter()->count(); ++i)
            items << window.groupFilter()->itemText(i);
        return items;
    }
    QStringList shown() const {
        QStringList names;
        for (int row = 0; row < window.model().rowCount(); ++row)
            names << window.model().rowAt(row)->channel->displayName;
        return names;
    }
    // An absent group gives index -1, which leaves the filter with no current item. Callers assert
    // the result, so that they do not go on to compare rows of a group that was not chosen.
    bool choose(const QString& group) {
        const int index = window.groupFilter()->findText(group);
        window.groupFilter()->setCurrentIndex(index);
        return index >= 0;
    }
    const Channel& channel(const char16_t* name) const { return *catalog.findChannel(QStringView(name)); }

    ManualClock clock{"Asia/Shanghai", u"2011-04-13 12:10"_s};
    ChannelCatalog catalog;
    ChannelList channels;
    OnNowWindow window{catalog, clock, ScreenScale(96, 96)};
};

// 东方卫视 and CCTV-17 of the user's own; three favourites, one of them 东方卫视.
struct BothGroupsScene : OnNowGroupsScene {
    // The favourites are passed out of catalog order on purpose, so a filter that merely kept the
    // settings' order would fail the row checks.
    BothGroupsScene()
        : OnNowGroupsScene({{1, u"东方卫视"_s}, {2, u"CCTV-17"_s}}, {u"东方卫视"_s, u"湖北卫视"_s, u"CCTV-2"_s}) {}
};

TEST(OnNowGroupFilter, FavouritesComeFirstAndTheUsersChannelsLastEachInCatalogOrder) {
    BothGroupsScene scene;
    const ChannelGroup& first = scene.catalog.groups().front();
    const QStringList items = scene.offered();
    // 全部频道 and 收藏 stand before the built-in groups and 更多频道 after them, which gives the 2 and the
    // 1.
    ASSERT_EQ(items.size(), 2 + ChannelCatalog::builtInGroupCount + 1);
    EXPECT_EQ(items.mid(0, 3), (QStringList{u"全部频道"_s, u"收藏"_s, first.name}));
    EXPECT_EQ(items.back(), u"更多频道"_s);

    QStringList firstGroup;
    for (const Channel& channel : first.channels)
        firstGroup << channel.displayName;
    const struct {
        QString group;
        QStringList rows;
    } cases[] = {
        {u"收藏"_s, {u"CCTV-2"_s, u"湖北卫视"_s, u"东方卫视"_s}},
        {u"更多频道"_s, {u"东方卫视"_s, u"CCTV-17"_s}},
        {first.name, firstGroup},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(scene.choose(c.group)) << c.group.toStdString();
        EXPECT_EQ(scene.shown(), c.rows) << c.group.toStdString();
    }
    ASSERT_TRUE(scene.choose(u"全部频道"_s));
    const QStringList all = scene.shown();
    // Being a favourite adds no second row here: the count is the built-in channels plus the
    // user's two.
    EXPECT_EQ(all.size(), ChannelCatalog::builtInChannelCount + 2);
    EXPECT_EQ(all.mid(ChannelCatalog::builtInChannelCount), (QStringList{u"东方卫视"_s, u"CCTV-17"_s}));
}

TEST(OnNowGroupFilter, FollowsTheFavouritesWhileOpen) {
    BothGroupsScene scene;
    OnNowWindow& window = scene.window;
    ASSERT_TRUE(scene.choose(u"收藏"_s));
    window.list()->setCurrentIndex(window.model().index(window.model().rowOf(&scene.channel(u"湖北卫视"))));

    // One more: the rows are read again, the chosen channel stays chosen.
    scene.channels.setFavourite(scene.channel(u"CCTV-1"), true);
    // setFavourite changes the ChannelList; this call makes the window read it again. CCTV-1 sorts
    // in front, so 湖北卫视 moves from row 1 to row 2 and the selection has to move with it.
    window.favouritesChanged();
    EXPECT_EQ(scene.shown(), (QStringList{u"CCTV-1"_s, u"CCTV-2"_s, u"湖北卫视"_s, u"东方卫视"_s}));
    EXPECT_EQ(window.list()->currentRow(), 2);

    // Another group chosen stays chosen while favourites change.
    ASSERT_TRUE(scene.choose(u"更多频道"_s));
    scene.channels.setFavourite(scene.channel(u"CCTV-2"), false);
    window.favouritesChanged();
    EXPECT_EQ(window.groupFilter()->currentText(), u"更多频道"_s);
    EXPECT_EQ(scene.shown(), (QStringList{u"东方卫视"_s, u"CCTV-17"_s}));

    // The last favourite gone: 收藏 leaves the filter, which shows every channel again.
    ASSERT_TRUE(scene.choose(u"收藏"_s));
    scene.channels.setFavouriteNames({});
    window.favouritesChanged();
    EXPECT_EQ(window.groupFilter()->findText(u"收藏"_s), -1);
    EXPECT_EQ(window.groupFilter()->currentText(), u"全部频道"_s);
    EXPECT_EQ(scene.shown().size(), ChannelCatalog::builtInChannelCount + 2);
}

TEST(OnNowGroupFilter, OffersEachGroupOnlyWithChannelsInIt) {
    const struct {
        const char* what;
        std::vector<UserChannel> more;
        QStringList favourites;
        bool favouritesOffered;
        bool moreOffered;
    } cases[] = {
        {"neither", {}, {}, false, false},
        {"a favourite only", {}, {u"CCTV-2"_s}, true, false},
        {"a user channel only", {{1, u"东方卫视"_s}}, {}, false, true},
        {"a favourite no channel has", {}, {u"已停播频道"_s}, false, false},
        {"a favourite user channel", {{1, u"东方卫视"_s}}, {u"东方卫视"_s}, true, true},
    };
    for (const auto& c : cases) {
        const OnNowGroupsScene scene(c.more, c.favourites);
        const QStringList items = scene.offered();
        EXPECT_EQ(items.contains(u"收藏"_s), c.favouritesOffered) << c.what;
        EXPECT_EQ(items.contains(u"更多频道"_s), c.moreOffered) << c.what;
    }
}

TEST_F(OnNowWindowTest, EscapeClosesTheWindow) {
    QTest::keyClick(&list(), Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

} // namespace
