/*
 * Start times are checked from the zone and the Monday midnight that a WeekTimeline is built with.
 * The table sends short listings through ListingParser, which uses the timeline, and reads the
 * last row's start back as local text, so a shift by an hour at a clock change shows up directly.
 * The remaining tests call the timeline itself, with spans and with hours and minutes far beyond a
 * normal day.
 */
#include "core/schedule/WeekTimeline.h"
#include "core/schedule/ListingParser.h"

#include <gtest/gtest.h>

#include <QDateTime>

using namespace qarlin;
using namespace Qt::StringLiterals;

namespace {

// The text is parsed for its date and time alone, and the zone is attached afterwards; otherwise
// the digits would be read in the zone of the machine running the test.
std::int64_t localSecs(const QTimeZone& zone, const QString& text) {
    return QDateTime(QDateTime::fromString(text, u"yyyy-MM-dd HH:mm"_s).date(),
                     QDateTime::fromString(text, u"yyyy-MM-dd HH:mm"_s).time(), zone)
        .toSecsSinceEpoch();
}

QString localText(const QTimeZone& zone, std::int64_t secs) {
    return QDateTime::fromSecsSinceEpoch(secs, zone).toString(u"yyyy-MM-dd HH:mm"_s);
}

struct DstCase {
    const char* name;
    const char* zone;
    const char16_t* monday;
    const char16_t* listing;
    const char16_t* expectedLocalStart; // of the last row
};

void PrintTo(const DstCase& c, std::ostream* os) {
    *os << c.name;
}

class WeekTimelineAcrossZones : public ::testing::TestWithParam<DstCase> {};

// A programme's start is the wall-clock time its listing gives, also after the clocks change.
TEST_P(WeekTimelineAcrossZones, StartIsTheListedWallClockTime) {
    const QTimeZone zone(GetParam().zone);
    const std::int64_t base = localSecs(zone, QString::fromUtf16(GetParam().monday) + u" 00:00"_s);
    const WeekTimeline timeline(zone, base);
    const WeekLists lists = ListingParser(timeline).parse(QString::fromUtf16(GetParam().listing));
    EntryPtr last;
    // Days are walked in order and empty ones skipped, so the last row of the latest filled day
    // remains.
    for (const DayList& day : lists)
        if (!day.empty())
            last = day.back();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(localText(zone, last->start), QString::fromUtf16(GetParam().expectedLocalStart));
}

// Counting elapsed seconds from Monday would put Berlin's Sunday 20:00 at 21:00 after the spring
// switch and at 19:00 after the autumn one. 02:30 does not exist on 2011-03-27 and moves on to
// 03:30; Saturday 26:00 means Sunday 02:00, also in the gap, and becomes 03:00.
const DstCase dstCases[] = {
    {"ShanghaiSunday", "Asia/Shanghai", u"2011-04-11", u"星期日\n20:00 综艺", u"2011-04-17 20:00"},
    {"ShanghaiRollsIntoNextMonday", "Asia/Shanghai", u"2011-04-11", u"星期日\n23:00 甲\n01:00 乙", u"2011-04-18 01:00"},
    {"BerlinBeforeSpringSwitch", "Europe/Berlin", u"2011-03-21", u"星期日\n01:30 夜", u"2011-03-27 01:30"},
    {"BerlinAfterSpringSwitch", "Europe/Berlin", u"2011-03-21", u"星期日\n20:00 晚", u"2011-03-27 20:00"},
    {"BerlinInsideSpringGap", "Europe/Berlin", u"2011-03-21", u"星期日\n02:30 缺", u"2011-03-27 03:30"},
    {"BerlinHourTwentySixAcrossSwitch", "Europe/Berlin", u"2011-03-21", u"星期六\n26:00 通宵", u"2011-03-27 03:00"},
    {"BerlinAfterAutumnSwitch", "Europe/Berlin", u"2011-10-24", u"星期日\n20:00 晚", u"2011-10-30 20:00"},
    {"BerlinOrdinaryWeek", "Europe/Berlin", u"2011-04-11", u"星期三\n12:00 午", u"2011-04-13 12:00"},
};

INSTANTIATE_TEST_SUITE_P(Table, WeekTimelineAcrossZones, ::testing::ValuesIn(dstCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WeekTimeline, PlainSpanArithmeticWhereTheOffsetIsSteady) {
    const QTimeZone zone("Asia/Shanghai");
    const std::int64_t base = localSecs(zone, u"2011-04-11 00:00"_s);
    const WeekTimeline timeline(zone, base);
    for (std::int64_t span :
         {std::int64_t{0}, std::int64_t{86400 * 6 + 3600 * 23}, std::int64_t{-3600}, std::int64_t{2147483647} * 3600})
        EXPECT_EQ(timeline.instantAfter(span), base + span);
}

TEST(WeekTimeline, HugeHoursNeitherOverflowNorHang) {
    const QTimeZone zone("Europe/Berlin");
    const std::int64_t base = localSecs(zone, u"2011-03-21 00:00"_s);
    const WeekTimeline timeline(zone, base);
    const QString timeText = u"99:99999999999"_s; // the minute saturates at 2^31 - 1
    ProgramEntry entry;
    entry.timeText = EntryText(timeText);
    long latest = 0;
    timeline.computeStart(entry, 6, latest);
    EXPECT_EQ(latest, 99);
    // Day 6, 99 hours and 2147483647 minutes make 128849893620 seconds, which needs 64-bit
    // arithmetic. The tolerance of two hours leaves room for Berlin's offset at that distant date.
    const std::int64_t span = 6 * 86400 + 99 * 3600 + std::int64_t{2147483647} * 60;
    EXPECT_NEAR(static_cast<double>(entry.start - base), static_cast<double>(span), 7200.0);
}

} // namespace
