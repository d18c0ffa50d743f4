/*
 * Three answers of WeekModel are checked: which day tab is today, how many milliseconds are left
 * until next week, and which row belongs at the top of a day's list. The first two depend on the
 * instant and the zone of a ManualClock. currentTopRow is static and takes the row count, a
 * callback from index to row and the present time, so its cases use small invented times and no
 * clock.
 */
#include "core/schedule/WeekModel.h"

#include "support/ManualClock.h"

#include <gtest/gtest.h>

using namespace qarlin;
using qarlin::test::ManualClock;
using namespace Qt::StringLiterals;

namespace {

struct TodayCase {
    const char16_t* local;
    int tab;
};

void PrintTo(const TodayCase& c, std::ostream* os) {
    *os << '"' << QString::fromUtf16(c.local).toStdString() << '"';
}

class TodayTab : public ::testing::TestWithParam<TodayCase> {};

TEST_P(TodayTab, MondayIsOneAndSundaySeven) {
    const ManualClock clock("Asia/Shanghai", QString::fromUtf16(GetParam().local));
    EXPECT_EQ(WeekModel(clock).todayTab(), GetParam().tab);
}

INSTANTIATE_TEST_SUITE_P(Table, TodayTab,
                         ::testing::Values(TodayCase{u"2011-04-11 00:00", 1}, TodayCase{u"2011-04-16 12:00", 6},
                                           TodayCase{u"2011-04-17 23:59:59", 7}, TodayCase{u"2011-04-18 00:00", 1}));

TEST(TodayTab, ReadsTheLocalWeekdayOfTheClocksZone) {
    // 2011-04-17 20:00 UTC is Sunday in London and already Monday in Shanghai.
    ManualClock london(QTimeZone("Europe/London"));
    london.setLocal(u"2011-04-17 21:00"_s); // BST
    // Both clocks hold the same instant, passed on through nowMs(), so a difference between the
    // tabs can come only from their zones.
    ManualClock shanghai(QTimeZone("Asia/Shanghai"), london.nowMs());
    EXPECT_EQ(WeekModel(london).todayTab(), 7);
    EXPECT_EQ(WeekModel(shanghai).todayTab(), 1);
}

struct NextWeekCase {
    const char* zone;
    const char16_t* local;
    std::int64_t expectedMs;
};

void PrintTo(const NextWeekCase& c, std::ostream* os) {
    *os << c.zone;
}

class MsUntilNextWeek : public ::testing::TestWithParam<NextWeekCase> {};

TEST_P(MsUntilNextWeek, CountsToTheNextLocalMonday) {
    const ManualClock clock(GetParam().zone, QString::fromUtf16(GetParam().local));
    EXPECT_EQ(WeekModel(clock).msUntilNextWeek(), GetParam().expectedMs);
}

constexpr std::int64_t hourMs = 3600 * 1000;

// From Wednesday 10:30 there are 13 hours 30 minutes left of that day and four whole days after
// it. At Monday 00:00 exactly the answer is a full week, not zero.
INSTANTIATE_TEST_SUITE_P(
    Table, MsUntilNextWeek,
    ::testing::Values(NextWeekCase{"Asia/Shanghai", u"2011-04-11 00:00", 7 * 24 * hourMs},
                      NextWeekCase{"Asia/Shanghai", u"2011-04-17 23:59:59", 1000},
                      NextWeekCase{"Asia/Shanghai", u"2011-04-13 10:30", (4 * 24 + 13) * hourMs + 30 * 60000},
                      // The week of the spring switch is an hour short, the autumn one an hour long.
                      NextWeekCase{"Europe/Berlin", u"2011-03-21 00:00", (7 * 24 - 1) * hourMs},
                      NextWeekCase{"Europe/Berlin", u"2011-10-24 00:00", (7 * 24 + 1) * hourMs},
                      NextWeekCase{"Europe/Berlin", u"2011-03-28 00:00", 7 * 24 * hourMs}));

struct TopRowCase {
    const char* name;
    std::vector<std::int64_t> starts; // -1 marks a separator row, 0 a row without a time
    std::int64_t now;
    int topRow;
};

void PrintTo(const TopRowCase& c, std::ostream* os) {
    *os << c.name;
}

class CurrentTopRow : public ::testing::TestWithParam<TopRowCase> {};

TEST_P(CurrentTopRow, RowBeforeTheFirstLaterStart) {
    std::vector<EntryPtr> rows;
    // A negative start becomes a null row, which is what the callback hands out for a separator; a
    // start of 0 still makes a real entry.
    for (std::int64_t start : GetParam().starts)
        rows.push_back(start < 0 ? nullptr : makeEntry({}, u"x"_s, {}, start));
    const int top = WeekModel::currentTopRow(
        static_cast<int>(rows.size()), [&](int i) { return rows[static_cast<std::size_t>(i)].get(); }, GetParam().now);
    EXPECT_EQ(top, GetParam().topRow);
}

// The answer is the index before the first row starting strictly after now, or -1 if no row does.
// With {100, 200, 300} at 200 that row is 2, giving 1; with {100, 200} at 50 it is row 0, giving
// -1. Separators and rows without a time keep their place in the count.
INSTANTIATE_TEST_SUITE_P(Table, CurrentTopRow,
                         ::testing::Values(TopRowCase{"OnAirRowBecomesTop", {100, 200, 300}, 250, 1},
                                           TopRowCase{"StartExactlyNowIsOnAir", {100, 200, 300}, 200, 1},
                                           TopRowCase{"AllInTheFuture", {100, 200}, 50, -1},
                                           TopRowCase{"AllInThePast", {100, 200}, 500, -1},
                                           TopRowCase{"HeaderBeforeNextProgramme", {0, 100, 0, 300}, 200, 2},
                                           TopRowCase{"SeparatorsCountButAreSkipped", {100, -1, -1, 300}, 200, 2},
                                           TopRowCase{"LeadingSeparator", {-1, 300}, 200, 0},
                                           TopRowCase{"Empty", {}, 200, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
