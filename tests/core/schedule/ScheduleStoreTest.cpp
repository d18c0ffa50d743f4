/*
 * Week keys, week folders and week start times are checked against a clock set by hand, so the
 * outcome does not depend on the day the tests run. A ManualClock gets a zone and a local time, a
 * ScheduleStore is built on it, and its answers are derived from that one instant. The week
 * folders are compared as text only, under a made-up data path; pathExists and createDirectoryTree
 * are static and are tried on a real temporary folder.
 */
#include "core/schedule/ScheduleStore.h"

#include "support/ManualClock.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

using namespace qarlin;
using qarlin::test::ManualClock;
using qarlin::test::TempDataFolder;
using namespace Qt::StringLiterals;

namespace {

struct WeekCase {
    const char16_t* now; // local time in Shanghai
    // A key is the date of the week's Monday: Wednesday 2011-06-01 belongs to 2011-5-30.
    const char16_t* currentKey;
    const char16_t* nextKey;
};

void PrintTo(const WeekCase& c, std::ostream* os) {
    *os << QString::fromUtf16(c.now).toStdString();
}

class WeekKeys : public ::testing::TestWithParam<WeekCase> {};

TEST_P(WeekKeys, MondayOfTheWeekWithoutLeadingZeros) {
    const ManualClock clock("Asia/Shanghai", QString::fromUtf16(GetParam().now));
    const ScheduleStore store(u"/data"_s, clock);
    EXPECT_EQ(store.currentWeekKey(), QStringView(GetParam().currentKey));
    EXPECT_EQ(store.nextWeekKey(), QStringView(GetParam().nextKey));
    EXPECT_EQ(store.currentWeekFolder(), u"/data/programs/"_s + QStringView(GetParam().currentKey) + u'/');
    EXPECT_EQ(store.nextWeekFolder(), u"/data/programs/"_s + QStringView(GetParam().nextKey) + u'/');
}

// Sunday belongs to the week begun six days before, so 2012-01-01 gives 2011-12-26, a key still in
// the old year, and the next key is 2012-1-2.
INSTANTIATE_TEST_SUITE_P(Table, WeekKeys,
                         ::testing::Values(WeekCase{u"2011-04-11 12:00", u"2011-4-11", u"2011-4-18"},
                                           WeekCase{u"2011-04-17 12:00", u"2011-4-11", u"2011-4-18"},
                                           WeekCase{u"2011-06-01 12:00", u"2011-5-30", u"2011-6-6"},
                                           WeekCase{u"2012-01-01 12:00", u"2011-12-26", u"2012-1-2"},
                                           WeekCase{u"2011-04-04 12:00", u"2011-4-4", u"2011-4-11"},
                                           // Monday in Shanghai, still Sunday in UTC and west of it.
                                           WeekCase{u"2011-04-18 00:30", u"2011-4-18", u"2011-4-25"}));

TEST(ScheduleStore, WeekBasesAreLocalMondayMidnights) {
    ManualClock clock("Asia/Shanghai", u"2011-04-17 23:59:59"_s);
    const ScheduleStore store(u"/data"_s, clock);
    // 1302451200 is 2011-04-10 16:00 UTC, which is midnight of Monday the 11th in Shanghai; one
    // second before the week ends the base must still be that Monday.
    EXPECT_EQ(store.currentWeekBase(), 1302451200);
    EXPECT_EQ(store.nextWeekBase(), 1302451200 + 7 * 86400);

    // Across the spring switch the next Monday is 167 hours after this one.
    ManualClock berlin("Europe/Berlin", u"2011-03-23 08:00"_s);
    const ScheduleStore berlinStore(u"/data"_s, berlin);
    EXPECT_EQ(berlinStore.currentWeekBase(), berlin.localSecs(u"2011-03-21 00:00"_s));
    EXPECT_EQ(berlinStore.nextWeekBase() - berlinStore.currentWeekBase(), 167 * 3600);
}

TEST(ScheduleStore, ProgramsFolderLiesInTheDataFolder) {
    const ManualClock clock;
    EXPECT_EQ(ScheduleStore(u"/home/u/.local/share/Qarlin"_s, clock).programsFolder(),
              u"/home/u/.local/share/Qarlin/programs"_s);
}

TEST(ScheduleStore, PathExistsForFilesAndFolders) {
    const TempDataFolder data;
    const QString file = data.write(u"programs/2011-4-11"_s, "not a folder");
    EXPECT_TRUE(ScheduleStore::pathExists(file));
    EXPECT_TRUE(ScheduleStore::pathExists(data.path()));
    EXPECT_FALSE(ScheduleStore::pathExists(data.filePath(u"missing"_s)));
    // An empty path counts as missing and must not be taken for the current folder.
    EXPECT_FALSE(ScheduleStore::pathExists(QString()));
}

TEST(ScheduleStore, CreateDirectoryTreeMakesMissingParents) {
    const TempDataFolder data;
    const QString deep = data.filePath(u"a/b/c"_s);
    EXPECT_TRUE(ScheduleStore::createDirectoryTree(deep));
    EXPECT_TRUE(QFileInfo(deep).isDir());
    EXPECT_TRUE(ScheduleStore::createDirectoryTree(data.filePath(u"a/"_s))) << "a trailing separator works";
    EXPECT_TRUE(ScheduleStore::createDirectoryTree(deep)) << "an existing folder succeeds";

    // A plain file cannot become a parent folder, so the call has to report failure.
    const QString blocker = data.write(u"file"_s, "x");
    EXPECT_FALSE(ScheduleStore::createDirectoryTree(blocker + u"/below"_s));
}

} // namespace
