#include "core/schedule/ListingLoader.h"
#include "core/schedule/ScheduleStore.h"

#include "SampleWeekWriter.h"
#include "support/ManualClock.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using namespace qarlin;
using qarlin::test::ManualClock;
using qarlin::test::TempDataFolder;
using namespace Qt::StringLiterals;

namespace {

// A whole week read by several readers at once. Berlin's week of 2011-03-21 holds the change to
// summer time (Sunday 02:00 becomes 03:00), so rows near it ask the time zone from every reader.
class WholeWeekLoad : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tools::SampleWeekWriter(store.currentMonday()).writeAll(store.currentWeekFolder()));
        int index = 0;
        catalog.forEachChannel([&](const Channel& channel) {
            if (index++ % 3 == 2) // CCTV-3 and every third channel after it
                data.write(u"programs/2011-3-21/"_s + channel.fileName,
                           u"星期日\n01:30 夜\n02:30 无此时\n03:30 晨\n星期一\n00:10 "_s.toUtf8() +
                               channel.fileName.toUtf8());
        });
    }

    // The week read by the most readers the loader uses, from its first file on.
    void loadShared() {
        ListingLoader::LoadedWeek week = loader.readAllListings(catalog, ListingLoader::maxReaders);
        ASSERT_EQ(week.weekUsed, WeekUsed::Current);
        ASSERT_EQ(week.readers, ListingLoader::maxReaders);
        ListingLoader::applyListings(catalog, std::move(week));
    }

    // The rows as loading each file on its own gives them.
    void loadOneByOne(ChannelCatalog& reference) const {
        reference.forEachChannel([&](Channel& channel) {
            loader.loadChannel(channel, store.currentWeekFolder() + channel.fileName, store.currentWeekBase());
        });
    }

    ManualClock clock{"Europe/Berlin", u"2011-03-23 12:00"_s};
    TempDataFolder data;
    ScheduleStore store{data.path(), clock};
    ListingLoader loader{store, clock.timeZone()};
    ChannelCatalog catalog;
};

TEST_F(WholeWeekLoad, GivesEveryChannelTheRowsOfItsOwnFile) {
    loadShared();
    ChannelCatalog reference;
    loadOneByOne(reference);
    std::vector<const Channel*> expected;
    reference.forEachChannel([&](const Channel& channel) { expected.push_back(&channel); });
    std::size_t next = 0;
    std::size_t rows = 0;
    catalog.forEachChannel([&](const Channel& channel) {
        const Channel& alone = *expected[next++];
        for (int day = 0; day < daysPerWeek; ++day) {
            ASSERT_EQ(channel.days[day].size(), alone.days[day].size()) << channel.fileName.toStdString() << " " << day;
            for (std::size_t i = 0; i < alone.days[day].size(); ++i) {
                EXPECT_EQ(channel.days[day][i]->title, QStringView(alone.days[day][i]->title));
                EXPECT_EQ(channel.days[day][i]->start, alone.days[day][i]->start);
            }
            rows += alone.days[day].size();
        }
    });
    EXPECT_GT(rows, 20'000u);
    // The summer-time rows on a file of their own: 03:30 stands an hour after 01:30.
    const Channel& third = *catalog.findChannel(u"CCTV-3");
    ASSERT_EQ(third.days[6].size(), 4u);
    EXPECT_EQ(third.days[6][3]->start - third.days[6][1]->start, 3600);
}

// Rows held from a load keep their texts through later loads, whose storage may reuse what
// earlier loads gave up.
TEST_F(WholeWeekLoad, HeldRowsSurviveTheLoadsAfterThem) {
    loadShared();
    const EntryPtr held = catalog.findChannel(u"CCTV-3")->days[6][1];
    const QString heldTitle = held->title;
    ASSERT_EQ(heldTitle, u"夜"_s);
    catalog.forEachChannel([&](const Channel& channel) {
        data.write(u"programs/2011-3-21/"_s + channel.fileName, "星期日\n01:30 换了\n");
    });
    for (int load = 0; load < 4; ++load)
        loadShared();
    EXPECT_EQ(catalog.findChannel(u"CCTV-3")->days[6][1]->title, u"换了"_s);
    EXPECT_EQ(held->title, heldTitle);
}

// The readers a week gets follow its size: a normal week is read on the calling thread alone, one
// twice the size that pays for more threads is shared where the machine has the cores, and
// either way every channel's file is read.
struct WeekSizeCase {
    const char* name;
    qint64 weekPadding; // bytes added to the generated week, spread over its files
    bool shared;
};

void PrintTo(const WeekSizeCase& c, std::ostream* os) {
    *os << c.name;
}

class ReadersByWeekSize : public ::testing::TestWithParam<WeekSizeCase> {
protected:
    ManualClock clock{"Asia/Shanghai", u"2011-04-13 12:00"_s};
    TempDataFolder data;
    ScheduleStore store{data.path(), clock};
    ListingLoader loader{store, clock.timeZone()};
    ChannelCatalog catalog;
};

TEST_P(ReadersByWeekSize, ShareOnlyALargeWeek) {
    const tools::SampleWeekWriter writer(store.currentMonday());
    const QByteArray padding(static_cast<qsizetype>(GetParam().weekPadding / catalog.channelCount()), 'x');
    int index = 0;
    catalog.forEachChannel([&](const Channel& channel) {
        data.write(u"programs/2011-4-11/"_s + channel.fileName,
                   writer.encoded(writer.listingText(index++)) + padding + "\n");
    });
    const unsigned cores = std::thread::hardware_concurrency();
    const int expected =
        GetParam().shared && cores > 1 ? std::min(ListingLoader::maxReaders, static_cast<int>(cores)) : 1;

    const ListingLoader::LoadedWeek week = loader.readAllListings(catalog);
    EXPECT_EQ(week.readers, expected);
    ASSERT_EQ(week.channels.size(), static_cast<std::size_t>(catalog.channelCount()));
    for (std::size_t i = 0; i < week.channels.size(); ++i) {
        ASSERT_TRUE(week.channels[i].has_value()) << "channel " << i;
        EXPECT_GE((*week.channels[i])[0].size(), 40u) << "channel " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ReadersByWeekSize,
                         ::testing::Values(WeekSizeCase{"NormalWeek", 0, false},
                                           WeekSizeCase{"TwiceTheSharedSize", 2 * ListingLoader::sharedWeekBytes,
                                                        true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
