#include "core/schedule/OnAir.h"

#include "core/schedule/ListingLoader.h"
#include "core/schedule/ScheduleStore.h"

#include "support/ManualClock.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <QDateTime>

using namespace qarlin;
using qarlin::test::ManualClock;
using qarlin::test::TempDataFolder;
using namespace Qt::StringLiterals;

namespace {

// One channel's week as the loader reads it: a section rolling past midnight, two rows starting
// together, a plain row without a time, a day that ends long before the next day's first row,
// and the week's last row.
const QByteArray cctv1 = "2011/4/11\n"
                         "星期一\n"
                         "19:00\t新闻联播\n"
                         "19:30\t焦点访谈\n"
                         "19:30\t焦点访谈（手语）\n"
                         "23:30\t晚间新闻\n"
                         "00:15\t午夜剧场\n"
                         "星期二\n"
                         "精彩节目预告\n"
                         "08:00\t朝闻天下\n"
                         "星期三\n"
                         "20:00\t经济半小时\n";

struct OnAirCase {
    const char* name;
    const char16_t* at;      // local time
    const char16_t* current; // title, nullptr for none
    int currentDay;          // the day list it stands in
    const char16_t* next;    // title, nullptr for none
    const char16_t* until;   // local time the next one starts, nullptr for none
};

void PrintTo(const OnAirCase& c, std::ostream* os) {
    *os << c.name;
}

class OnAirAt : public ::testing::TestWithParam<OnAirCase> {
protected:
    void SetUp() override {
        data.write(u"programs/2011-4-11/01.txt"_s, cctv1);
        ListingLoader(store, clock.timeZone()).loadAllListings(catalog);
    }
    QString title(const ChannelRow& row) const { return row ? row.entry->title.toString() : u"(none)"_s; }

    ManualClock clock{"Asia/Shanghai", u"2011-04-11 12:00"_s};
    TempDataFolder data;
    ScheduleStore store{data.path(), clock};
    ChannelCatalog catalog;
    const Channel& channel = *catalog.findChannel(u"CCTV-1");
};

void expectOnAir(const OnAirCase& c, const ManualClock& clock, const Channel& channel);

TEST_P(OnAirAt, NamesTheProgrammeAndWhenItEnds) {
    expectOnAir(GetParam(), clock, channel);
}

QString titleOf(const ChannelRow& row) {
    return row ? row.entry->title.toString() : u"(none)"_s;
}

void expectOnAir(const OnAirCase& c, const ManualClock& clock, const Channel& channel) {
    const auto title = titleOf;
    const std::int64_t at = clock.localSecs(QString::fromUtf16(c.at));
    const OnAir air = OnAir::at(channel, at);
    EXPECT_EQ(title(air.current), c.current ? QString::fromUtf16(c.current) : u"(none)"_s);
    if (c.current) {
        EXPECT_EQ(air.current.dayIndex, c.currentDay);
    }
    EXPECT_EQ(title(air.next), c.next ? QString::fromUtf16(c.next) : u"(none)"_s);
    const std::optional<std::int64_t> until = air.until();
    ASSERT_EQ(until.has_value(), c.until != nullptr);
    if (c.until) {
        EXPECT_EQ(*until, clock.localSecs(QString::fromUtf16(c.until)));
    }

    // Asked of the sorted rows, and for the end of the programme on the air from its start on,
    // the answers are the same.
    const ChannelAirtimes airtimes(channel);
    const OnAir sorted = airtimes.at(at);
    EXPECT_EQ(sorted.current.entry, air.current.entry);
    EXPECT_EQ(sorted.next.entry, air.next.entry);
    if (air.current) {
        EXPECT_EQ(airtimes.endOf(air.current.entry->start), until);
    }
}

const OnAirCase onAirCases[] = {
    {"BeforeTheFirstRow", u"2011-04-11 18:59:59", nullptr, 0, u"新闻联播", u"2011-04-11 19:00"},
    {"AtAStart", u"2011-04-11 19:00", u"新闻联播", 0, u"焦点访谈", u"2011-04-11 19:30"},
    {"JustBeforeTheNextStart", u"2011-04-11 19:29:59", u"新闻联播", 0, u"焦点访谈", u"2011-04-11 19:30"},
    // Two rows start together: the last of them is on the air, the first of them is next.
    {"EqualStarts", u"2011-04-11 19:45", u"焦点访谈（手语）", 0, u"晚间新闻", u"2011-04-11 23:30"},
    {"PastMidnightInMondaysSection", u"2011-04-12 00:30", u"午夜剧场", 0, u"朝闻天下", u"2011-04-12 08:00"},
    // The day's last row lasts until the next day's first; the plain row has no time.
    {"IntoTheNextDay", u"2011-04-12 07:59", u"午夜剧场", 0, u"朝闻天下", u"2011-04-12 08:00"},
    {"OvernightGap", u"2011-04-12 23:00", u"朝闻天下", 1, u"经济半小时", u"2011-04-13 20:00"},
    {"TheWeeksLastRow", u"2011-04-15 09:00", u"经济半小时", 2, nullptr, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Table, OnAirAt, ::testing::ValuesIn(onAirCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The same week with the stops its details know: a programme past its stop is off the air, and
// nothing is on until the next row; a stop after the next row's start gives way to that row.
class OnAirWithStops : public OnAirAt {
protected:
    void SetUp() override {
        data.write(u"programs/2011-4-11/details.tsv"_s, "qarlin-details\t1\n"
                                                        "CCTV-1\t1\t19:00\t1200\t\t\t\t\t\t\n"
                                                        "CCTV-1\t1\t19:30:00\t86400\t\t\t\t\t\t\n"
                                                        "CCTV-1\t1\t00:15\t600\t\t\t\t\t\t\n"
                                                        "CCTV-1\t2\t08:00\t\t\t早间\t\t\t\t\n"
                                                        "CCTV-1\t3\t20:00\t1800\t\t\t\t\t\t\n");
        OnAirAt::SetUp();
    }
};

TEST_P(OnAirWithStops, NamesTheProgrammeAndWhenItEnds) {
    expectOnAir(GetParam(), clock, channel);
}

const OnAirCase stopCases[] = {
    {"BeforeItsStop", u"2011-04-11 19:10", u"新闻联播", 0, u"焦点访谈", u"2011-04-11 19:20"},
    {"PastItsStop", u"2011-04-11 19:20", nullptr, 0, u"焦点访谈", u"2011-04-11 19:30"},
    // Rows starting together share their details; a stop past the next row gives way to it.
    {"AStopPastTheNextRowGivesWay", u"2011-04-11 19:45", u"焦点访谈（手语）", 0, u"晚间新闻", u"2011-04-11 23:30"},
    {"WithoutAStopUntilTheNextRow", u"2011-04-11 23:59", u"晚间新闻", 0, u"午夜剧场", u"2011-04-12 00:15"},
    {"PastMidnightRowBeforeItsStop", u"2011-04-12 00:20", u"午夜剧场", 0, u"朝闻天下", u"2011-04-12 00:25"},
    {"PastMidnightRowStopped", u"2011-04-12 00:25", nullptr, 0, u"朝闻天下", u"2011-04-12 08:00"},
    {"DetailsWithoutAStop", u"2011-04-12 23:00", u"朝闻天下", 1, u"经济半小时", u"2011-04-13 20:00"},
    {"TheWeeksLastRowStops", u"2011-04-13 20:10", u"经济半小时", 2, nullptr, u"2011-04-13 20:30"},
    {"AfterTheWeeksLastStop", u"2011-04-15 09:00", nullptr, 0, nullptr, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Table, OnAirWithStops, ::testing::ValuesIn(stopCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OnAirWithStops, RowEndsInAWalkAreTheEndsOnAirGives) {
    const ChannelAirtimes airtimes(channel);
    QStringList lines;
    for (int day = 0; day < daysPerWeek; ++day)
        for (std::size_t i = 0; i < channel.days[static_cast<std::size_t>(day)].size(); ++i) {
            const ProgramEntry& row = *channel.days[static_cast<std::size_t>(day)][i];
            if (row.start == 0)
                continue;
            const std::optional<std::int64_t> end = airtimes.endOfRow(day, i);
            EXPECT_EQ(end, airtimes.endOf(row.start)) << row.title.toString().toStdString();
            lines << row.title + u' ' +
                         (end ? QDateTime::fromSecsSinceEpoch(*end, clock.timeZone()).toString(u"MM-dd HH:mm"_s)
                              : u"-"_s);
        }
    EXPECT_EQ(lines, (QStringList{u"新闻联播 04-11 19:20"_s, u"焦点访谈 04-11 23:30"_s,
                                  u"焦点访谈（手语） 04-11 23:30"_s, u"晚间新闻 04-12 00:15"_s,
                                  u"午夜剧场 04-12 00:25"_s, u"朝闻天下 04-13 20:00"_s, u"经济半小时 04-13 20:30"_s}));
}

// A row's end asked in a walk over the listings (the booked list's) is the end OnAir gives, also
// where a section lists its rows out of start order.
class RowEnds : public OnAirAt {};

TEST_F(RowEnds, InAWalkAreTheEndsOnAirGives) {
    data.write(u"programs/2011-4-11/02.txt"_s, "星期二\n"
                                               "08:00\t朝闻天下\n"
                                               "星期一\n"
                                               "19:00\t新闻联播\n"
                                               "19:30\t焦点访谈\n"
                                               "19:10\t天气预报\n");
    ListingLoader(store, clock.timeZone()).loadAllListings(catalog);
    const auto ends = [&](const Channel& walked) {
        const ChannelAirtimes airtimes(walked);
        QStringList lines;
        for (int day = 0; day < daysPerWeek; ++day)
            for (std::size_t i = 0; i < walked.days[static_cast<std::size_t>(day)].size(); ++i) {
                const ProgramEntry& row = *walked.days[static_cast<std::size_t>(day)][i];
                if (row.start == 0)
                    continue;
                const std::optional<std::int64_t> end = airtimes.endOfRow(day, i);
                EXPECT_EQ(end, OnAir::at(walked, row.start).until()) << row.title.toString().toStdString();
                EXPECT_EQ(end, airtimes.endOf(row.start));
                lines << row.title + u' ' +
                             (end ? QDateTime::fromSecsSinceEpoch(*end, clock.timeZone()).toString(u"MM-dd HH:mm"_s)
                                  : u"-"_s);
            }
        return lines;
    };
    EXPECT_EQ(ends(*catalog.findChannel(u"CCTV-2")), (QStringList{u"新闻联播 04-11 19:10"_s, u"焦点访谈 04-12 08:00"_s,
                                                                  u"天气预报 04-11 19:30"_s, u"朝闻天下 -"_s}));
    EXPECT_EQ(ends(channel), (QStringList{u"新闻联播 04-11 19:30"_s, u"焦点访谈 04-11 23:30"_s,
                                          u"焦点访谈（手语） 04-11 23:30"_s, u"晚间新闻 04-12 00:15"_s,
                                          u"午夜剧场 04-12 08:00"_s, u"朝闻天下 04-13 20:00"_s, u"经济半小时 -"_s}));
}

TEST(OnAir, AChannelWithoutRowsHasNothingOnTheAir) {
    const ChannelCatalog catalog;
    const OnAir air = OnAir::at(*catalog.findChannel(u"CCTV-1"), 1302519600);
    EXPECT_FALSE(air.current);
    EXPECT_FALSE(air.next);
    EXPECT_FALSE(air.until().has_value());
}

} // namespace
