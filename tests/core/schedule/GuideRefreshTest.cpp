/*
 * Checks when a guide refresh falls due for the week on disk. Each table row gets its own
 * temporary data folder and a clock fixed at noon on Wednesday 2026-07-15 in Shanghai. The test
 * writes the week's listing, then its origin record, and last asks GuideRefresh::due, whose answer
 * turns on the configured source and on what the folder and record say.
 */
#include "core/schedule/GuideRefresh.h"
#include "core/schedule/ScheduleStore.h"
#include "core/schedule/WeekOrigin.h"

#include "support/ManualClock.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <optional>

using namespace qarlin;
using namespace Qt::StringLiterals;
using qarlin::test::ManualClock;
using qarlin::test::TempDataFolder;

namespace {

const QString source = u"https://epg.example/guide.xml.gz"_s;

// The current week of 2026-7-13 as installed, when it is, and whether a guide update is due.
struct RefreshCase {
    const char* name;
    QString configured;
    bool installed;
    // importedAt is an offset from now here, such as -3600; the test adds the clock's time before
    // writing it.
    std::optional<WeekOrigin> origin;
    bool due;
};

void PrintTo(const RefreshCase& c, std::ostream* os) {
    *os << c.name;
}

class GuideRefreshDue : public ::testing::TestWithParam<RefreshCase> {};

TEST_P(GuideRefreshDue, OnceADayOrWhenTheWeekIsNotTheSources) {
    const ManualClock clock{"Asia/Shanghai", u"2026-07-15 12:00"_s};
    const TempDataFolder data;
    const ScheduleStore store(data.path(), clock);
    if (GetParam().installed)
        data.write(u"programs/2026-7-13/01.txt"_s, "2026/7/13\n星期一\n");
    if (GetParam().origin) {
        WeekOrigin origin = *GetParam().origin;
        origin.importedAt += clock.nowSecs();
        ASSERT_TRUE(origin.write(store.currentWeekFolder()));
    }
    EXPECT_EQ(GuideRefresh::due(store, GetParam().configured, clock.nowSecs()), GetParam().due);
}

constexpr std::int64_t hour = 3600;

// At -24 * hour the import is exactly 86400 seconds old and already due. The last two rows are an
// hour old, so only the differing source or zone makes them due.
INSTANTIATE_TEST_SUITE_P(
    Table, GuideRefreshDue,
    ::testing::Values(
        RefreshCase{"NoGuideSource", {}, false, std::nullopt, false},
        RefreshCase{"WeekMissing", source, false, std::nullopt, true},
        RefreshCase{"WeekFromTheArchive", source, true, std::nullopt, true},
        RefreshCase{"ImportedAnHourAgo", source, true, WeekOrigin{u"Asia/Shanghai"_s, source, -hour}, false},
        RefreshCase{"ImportedADayAgo", source, true, WeekOrigin{u"Asia/Shanghai"_s, source, -24 * hour}, true},
        RefreshCase{"FromAnotherGuide", source, true, WeekOrigin{u"Asia/Shanghai"_s, u"/home/me/other.xml"_s, -hour},
                    true},
        RefreshCase{"WrittenInAnotherZone", source, true, WeekOrigin{u"Europe/Berlin"_s, source, -hour}, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
