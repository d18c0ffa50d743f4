/*
 * Checks how OnNowModel picks the programme on the air and the next one for each channel, and how
 * it moves on as time passes. Each test gets a fresh catalog loaded from fixture listings and a
 * clock that moves only when set. A model takes its channels through setChannels(), after which a
 * test reads rows or roles, or changes the clock or listings and then calls advance() or reload().
 */
#include "gui/onnow/OnNowModel.h"

#include "gui/preview/PreviewPageScene.h"

#include "core/schedule/ListingLoader.h"
#include "core/schedule/ScheduleStore.h"
#include "support/ManualClock.h"
#include "support/TempDataFolder.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>

using namespace Qt::StringLiterals;
using namespace qarlin;
using namespace qarlin::gui;
using namespace qarlin::test;

namespace {

// The fixture week (tests/fixtures/preview-week) loaded into a catalog, on a clock of that week.
class OnNowModelTest : public testing::Test {
protected:
    OnNowModelTest() {
        // The files must be in the store's current week folder before the loader reads it. That
        // folder depends on the clock, which already stands in the fixture week.
        installFixtureWeek(data, store.currentWeekFolder());
        ListingLoader(store, clock.timeZone()).loadAllListings(catalog);
    }

    void setLocal(const char* local) { clock.setLocal(QString::fromLatin1(local)); }
    std::vector<const Channel*> allChannels() const {
        std::vector<const Channel*> channels;
        catalog.forEachChannel([&channels](const Channel& channel) { channels.push_back(&channel); });
        return channels;
    }
    const Channel* channel(const char16_t* name) const { return catalog.findChannel(QStringView(name)); }
    // A null entry becomes "-", so the table below can state "no programme" as plain text.
    static QString title(const EntryPtr& entry) { return entry != nullptr ? QString(entry->title) : u"-"_s; }

    // Members are initialised in declaration order, and store is built from data and clock, so
    // both must stay above it.
    ManualClock clock{"Asia/Shanghai", u"2011-04-13 12:10"_s};
    TempDataFolder data;
    ScheduleStore store{data.path(), clock};
    ChannelCatalog catalog;
};

struct Instant {
    const char* name;
    const char16_t* channel;
    const char* local;
    const char16_t* current; // "-": nothing on the air
    // Index of the day whose listing holds the row, 0 being Monday; -1 goes with no row. After
    // midnight it still names the day before.
    int currentDay;
    const char16_t* next;
    int nextDay;
    // Elapsed share of the programme, rounded down: ten minutes into 12:00 to 13:00 is 10/60, so
    // 166. It is -1 when nothing is on or the end is unknown.
    int progress; // thousandths
    // Minutes until the next row starts, rounded up, even across empty days: 3420 is the 57 hours
    // from Thursday 12:00 to Saturday 21:00.
    int remaining;
};

TEST_F(OnNowModelTest, TheRowOnTheAirAndTheNextAtATableOfInstants) {
    const Instant instants[] = {
        {"before the week's first row", u"CCTV-1", "2011-04-11 06:00", u"-", -1, u"朝闻天下", 0, -1, -1},
        {"a day's last row lasts into the night", u"CCTV-1", "2011-04-13 05:00", u"新闻联播", 1, u"早间新闻", 2, 909,
         60},
        {"a row from its very start", u"CCTV-1", "2011-04-13 06:00", u"早间新闻", 2, u"朝闻天下", 2, 0, 60},
        {"within a row", u"CCTV-1", "2011-04-13 12:10", u"新闻30分", 2, u"电视剧：渴望（第12集）", 2, 166, 50},
        {"half a minute left counts a minute", u"CCTV-1", "2011-04-13 12:59:30", u"新闻30分", 2,
         u"电视剧：渴望（第12集）", 2, 991, 1},
        {"a time written with a semicolon starts a programme too", u"CCTV-1", "2011-04-13 19:40", u"焦点访谈", 2,
         u"黄金剧场", 2, 90, 20},
        {"the week's last row has no end", u"CCTV-1", "2011-04-17 10:00", u"人与自然", 6, u"-", -1, -1, -1},
        {"the next row days later", u"CCTV-2", "2011-04-14 12:00", u"经济半小时", 2, u"周末影院", 5, 213, 3420},
        {"a channel without rows", u"湖南卫视", "2011-04-13 12:10", u"-", -1, u"-", -1, -1, -1},
    };
    for (const Instant& instant : instants) {
        SCOPED_TRACE(instant.name);
        setLocal(instant.local);
        OnNowModel model(clock);
        model.setChannels({channel(instant.channel)});
        const OnNowModel::Row& row = *model.rowAt(0);
        EXPECT_EQ(title(row.current), QString::fromUtf16(instant.current));
        EXPECT_EQ(row.currentDay, instant.currentDay);
        EXPECT_EQ(title(row.next), QString::fromUtf16(instant.next));
        EXPECT_EQ(row.nextDay, instant.nextDay);
        const QModelIndex index = model.index(0);
        EXPECT_EQ(model.data(index, OnNowModel::ProgressRole).toInt(), instant.progress);
        EXPECT_EQ(model.data(index, OnNowModel::RemainingRole).toInt(), instant.remaining);
    }
}

TEST_F(OnNowModelTest, ARowReadsAsTheListsDoWithMinutesLeftAndTheNextProgramme) {
    OnNowModel model(clock);
    model.setChannels({channel(u"CCTV-1"), channel(u"湖南卫视")});
    // Set after setChannels() on the entry the row shares, so the text and BookedRole below must
    // reflect the entry's present state.
    model.rowAt(0)->current->booked = 1;
    EXPECT_EQ(model.data(model.index(0), Qt::AccessibleTextRole).toString(),
              u"CCTV-1 12:00 新闻30分 已预订 还剩50分钟 接下来 13:00 电视剧：渴望（第12集）"_s);
    EXPECT_EQ(model.data(model.index(0), OnNowModel::BookedRole).toInt(), 1);
    EXPECT_EQ(model.data(model.index(1), Qt::DisplayRole).toString(), u"湖南卫视 无节目"_s);
}

TEST_F(OnNowModelTest, AtAProgrammesEndOnlyItsRowMovesOn) {
    setLocal("2011-04-13 12:59:50");
    OnNowModel model(clock);
    model.setChannels(allChannels());
    const int cctv1 = model.rowOf(channel(u"CCTV-1"));
    const int cctv2 = model.rowOf(channel(u"CCTV-2"));
    const EntryPtr cctv2Before = model.rowAt(cctv2)->current;
    EXPECT_EQ(model.nextChangeAt(), clock.localSecs(u"2011-04-13 13:00"_s));

    // The spies attach after setChannels(), so they record only what advance() emits.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
    setLocal("2011-04-13 13:00");
    model.advance();

    EXPECT_EQ(title(model.rowAt(cctv1)->current), u"电视剧：渴望（第12集）"_s);
    EXPECT_EQ(title(model.rowAt(cctv1)->next), u"下午剧场"_s);
    // Compares the pointers, not the titles: the row must still hold the very same entry.
    EXPECT_EQ(model.rowAt(cctv2)->current, cctv2Before);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(layout.count(), 0);
    // The row that moved on changed as a whole; CCTV-2 (10:00 until 20:30) only in its minutes.
    bool movedRow = false;
    // Each dataChanged carries the first index, the last index and the roles. In Qt an empty role
    // list means that every role may have changed.
    for (const QList<QVariant>& signal : changed) {
        const int first = signal[0].toModelIndex().row();
        const int last = signal[1].toModelIndex().row();
        const auto roles = signal[2].value<QList<int>>();
        if (first <= cctv1 && cctv1 <= last)
            movedRow = roles.isEmpty();
        else
            EXPECT_TRUE(roles.contains(OnNowModel::RemainingRole) && !roles.contains(OnNowModel::CurrentTitleRole));
    }
    EXPECT_TRUE(movedRow);
    // From here the next change is a minute on: CCTV-1's 120 minutes become 119.
    EXPECT_EQ(model.nextChangeAt(), clock.localSecs(u"2011-04-13 13:01"_s));
}

TEST_F(OnNowModelTest, RowsOutliveAReloadOfTheListingsAndReadTheNewOnesAfter) {
    OnNowModel model(clock);
    model.setChannels({channel(u"CCTV-1")});
    // Holding this copy keeps the old entry alive, so its address can't be reused and the
    // inequality after reload() is meaningful.
    const EntryPtr held = model.rowAt(0)->current;
    ListingLoader(store, clock.timeZone()).loadAllListings(catalog); // every row replaced
    EXPECT_EQ(model.data(model.index(0), OnNowModel::CurrentTitleRole).toString(), u"新闻30分"_s);
    model.reload();
    EXPECT_NE(model.rowAt(0)->current, held);
    // Wednesday's sixth row, the 12:00 programme, now comes from the catalog's new entries.
    EXPECT_EQ(model.rowAt(0)->current.get(), catalog.findChannel(u"CCTV-1")->days[2][5].get());
}

} // namespace
