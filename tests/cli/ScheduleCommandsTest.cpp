// The reading commands on small hand-made weeks: what a user sees for a channel, a day and now.
#include "CliRunner.h"

#include "support/ManualClock.h"
#include "support/TempDataFolder.h"
#include "support/TextEncodings.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringDecoder>

#include <functional>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using qarlin::test::CliRun;
using qarlin::test::CliRunner;
using qarlin::test::gb18030;
using qarlin::test::ManualClock;
using qarlin::test::TempDataFolder;

namespace {

// Runs the command-line program's now, listings, parse, week and channels on files written for
// each test and compares exit codes, text and JSON. Most tests first install one or more weeks in
// a temporary data folder, then call cli(), which pins the folder and the zone; where the date
// matters the test passes --now itself. Expected instants are built from the two Mondays below or
// from a clock of the test's own, not from the program's output. The tables feed one test body
// each, and PrintTo makes their failures readable.
constexpr qint64 mondayApril11 = 1302451200; // 2011-04-11 00:00 in Asia/Shanghai
// Shanghai has no summer time in these weeks, so seven days of 86400 seconds lead exactly from
// Monday to Monday, to 1303056000.
constexpr qint64 mondayApril18 = mondayApril11 + 7 * 86400;

// Monday has six rows and Wednesday three, as the date line and the day headers count as rows
// without a time. Both a tab and a blank separate time and title, 00:15 after 23:30 crosses
// midnight, and Tuesday has no section at all. Many expected titles and row positions below depend
// on this text.
const QByteArray cctv1Week = "2011/4/11\n"
                             "星期一\n"
                             "19:00\t新闻联播\n"
                             "19:30 焦点访谈\n"
                             "23:30\t晚间新闻\n"
                             "00:15\t午夜剧场\n"
                             "星期三\n"
                             "12:00\t新闻30分\n"
                             "12:35\t今日说法\n";
// Only a Monday section and no date line: after 20:00 nothing follows, so the last row stays on
// the air for the rest of the week.
const QByteArray cctv2Week = "星期一\n"
                             "18:00\t经济半小时\n"
                             "20:00\t对话\n";

// A data folder holding CCTV-1 and CCTV-2 of one week.
void installWeek(const TempDataFolder& data, const QString& key) {
    // The same text is written whatever the key is, with its date line still saying 2011/4/11.
    // Start times in another week must therefore come from the folder's key and not from that
    // line.
    data.write(u"programs/"_s + key + u"/01.txt"_s, cctv1Week);
    data.write(u"programs/"_s + key + u"/02.txt"_s, cctv2Week);
}

// A row without a title adds an empty string, so the list keeps one entry for each row and a
// comparison also checks their number.
QStringList titles(const QJsonArray& rows) {
    QStringList result;
    for (const QJsonValue& row : rows)
        result.append(row.toObject().value(u"title"_s).toString());
    return result;
}

class CliSchedule : public ::testing::Test {
protected:
    // No --now is added here: a test whose result depends on the date has to put it into its
    // arguments, or the machine's clock decides.
    CliRun cli(const QStringList& arguments, const char* zone = "Asia/Shanghai") const {
        return runner.run(QStringList{u"--data-dir"_s, data.path(), u"--tz"_s, QString::fromLatin1(zone)} + arguments);
    }

    TempDataFolder data;
    CliRunner runner;
};

// With an empty cctv1 no row of that channel is expected, and cctv1Start is then not looked at.
struct OnAirCase {
    const char16_t* now;
    const char16_t* cctv1; // empty: nothing on the air yet
    const char16_t* cctv1Start;
    const char16_t* cctv2;
};

void PrintTo(const OnAirCase& c, std::ostream* os) {
    *os << '"' << QString::fromUtf16(c.now).toStdString() << '"';
}

class CliNow : public CliSchedule, public ::testing::WithParamInterface<OnAirCase> {};

TEST_P(CliNow, LatestStartedTimedRowOfEveryChannel) {
    installWeek(data, u"2011-4-11"_s);
    const OnAirCase& c = GetParam();
    const CliRun run = cli({u"--now"_s, QString::fromUtf16(c.now), u"--json"_s, u"now"_s});
    ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
    const QJsonArray rows = run.json().array();

    QJsonObject cctv1;
    QJsonObject cctv2;
    for (const QJsonValue& row : rows) {
        if (row[u"channel"_s] == u"CCTV-1"_s)
            cctv1 = row.toObject();
        else if (row[u"channel"_s] == u"CCTV-2"_s)
            cctv2 = row.toObject();
        else
            ADD_FAILURE() << "a channel without listings is on the air";
    }
    // If a channel had no row, its object is still empty and the title reads as an empty string,
    // which is just what the table holds for nothing on the air.
    EXPECT_EQ(cctv1.value(u"title"_s).toString(), QString::fromUtf16(c.cctv1));
    EXPECT_EQ(cctv2.value(u"title"_s).toString(), QString::fromUtf16(c.cctv2));
    if (!cctv1.isEmpty()) {
        // Turns the expected local time into seconds apart from the program under test, in the
        // zone that cli() uses by default.
        const ManualClock shanghai("Asia/Shanghai", u"2011-04-11 00:00"_s);
        EXPECT_EQ(cctv1.value(u"start"_s).toInteger(), shanghai.localSecs(QString::fromUtf16(c.cctv1Start)));
    }
}

// At 17:00 neither channel has begun, as their first rows are at 18:00 and 19:00. On Sunday at
// 23:59 Wednesday's 12:35 row is still the latest one started, more than four days later, because
// a row runs until the next one begins.
INSTANTIATE_TEST_SUITE_P(
    Table, CliNow,
    ::testing::Values(OnAirCase{u"2011-04-11 17:00", u"", u"", u""},
                      OnAirCase{u"2011-04-11 19:10", u"新闻联播", u"2011-04-11 19:00", u"经济半小时"},
                      // A programme is on the air from its very first second.
                      OnAirCase{u"2011-04-11 19:30", u"焦点访谈", u"2011-04-11 19:30", u"经济半小时"},
                      // 00:15 after 23:30 in Monday's section belongs to Tuesday night.
                      OnAirCase{u"2011-04-12 00:20:30", u"午夜剧场", u"2011-04-12 00:15", u"对话"},
                      OnAirCase{u"2011-04-17 23:59", u"今日说法", u"2011-04-13 12:35", u"对话"}));

TEST_F(CliSchedule, NowIsReproducibleAndFollowsTheZone) {
    installWeek(data, u"2011-4-11"_s);
    const QStringList arguments{u"--now"_s, u"2011-04-11 19:10"_s, u"--json"_s, u"now"_s};
    const CliRun first = cli(arguments);
    const CliRun second = cli(arguments);
    ASSERT_EQ(first.exitCode, 0);
    // The raw output is compared, so even a changed order of rows or fields would fail.
    EXPECT_EQ(first.out, second.out);

    // The same wall-clock time in Berlin (UTC+2 then) is six hours later; listings are local
    // times there too, so the same programme is on, starting six hours later.
    const CliRun berlin = cli(arguments, "Europe/Berlin");
    ASSERT_EQ(berlin.exitCode, 0);
    const QJsonObject shanghaiRow = first.json().array().at(0).toObject();
    const QJsonObject berlinRow = berlin.json().array().at(0).toObject();
    EXPECT_EQ(berlinRow.value(u"title"_s), shanghaiRow.value(u"title"_s));
    EXPECT_EQ(berlinRow.value(u"start"_s).toInteger() - shanghaiRow.value(u"start"_s).toInteger(), 6 * 3600);

    const CliRun text = cli({u"--now"_s, u"2011-04-11 19:10"_s, u"now"_s});
    // One line for each of the two installed channels; channels without listings take no line.
    ASSERT_EQ(text.outLines().size(), 2);
    EXPECT_TRUE(text.outLines().at(0).startsWith(u"CCTV-1 "_s));
    EXPECT_TRUE(text.outLines().at(0).contains(u"19:00"_s));
    EXPECT_TRUE(text.outLines().at(0).contains(u"新闻联播"_s));
    // The five blanks after 19:30 fill a time column that has room for seconds as well.
    EXPECT_TRUE(text.outLines().at(0).endsWith(u"next: 19:30     焦点访谈"_s)) << text.outText().toStdString();
}

// One timed row as `now` prints it in JSON; an empty title stands for null.
struct TimedRow {
    // The day of the section the row stands in, from 1 for Monday, not the date it starts on:
    // 00:15 in Monday's section keeps day 1 although it begins on Tuesday. 0 goes with an empty
    // title, where no row is expected.
    int day;
    const char16_t* time;
    const char16_t* title;
    const char16_t* startIso;
};

struct NowJsonCase {
    const char* name;
    const char* zone;
    const char16_t* now;
    const char16_t* channel;
    TimedRow current;
    TimedRow next;
};

void PrintTo(const NowJsonCase& c, std::ostream* os) {
    *os << c.name;
}

// Serves both the current row and the one nested under next. The number in start is compared with
// the instant parsed from the expected ISO text, offset included, so the two fields cannot drift
// apart.
void expectTimedRow(const QJsonObject& row, const QString& channel, const TimedRow& want) {
    EXPECT_EQ(row.value(u"channel"_s).toString(), channel);
    EXPECT_EQ(row.value(u"day"_s).toInt(), want.day);
    EXPECT_EQ(row.value(u"time"_s).toString(), QString::fromUtf16(want.time));
    EXPECT_EQ(row.value(u"title"_s).toString(), QString::fromUtf16(want.title));
    EXPECT_EQ(row.value(u"startIso"_s).toString(), QString::fromUtf16(want.startIso));
    EXPECT_EQ(row.value(u"start"_s).toInteger(),
              QDateTime::fromString(QString::fromUtf16(want.startIso), Qt::ISODate).toSecsSinceEpoch());
}

class CliNowJson : public CliSchedule, public ::testing::WithParamInterface<NowJsonCase> {};

TEST_P(CliNowJson, CurrentAndNextRowsFieldByField) {
    installWeek(data, u"2011-4-11"_s);
    const NowJsonCase& c = GetParam();
    const CliRun run = cli({u"--now"_s, QString::fromUtf16(c.now), u"--json"_s, u"now"_s}, c.zone);
    ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
    const QString channel = QString::fromUtf16(c.channel);
    QJsonObject row;
    for (const QJsonValue& value : run.json().array())
        if (value[u"channel"_s] == channel)
            row = value.toObject();
    // Stops here with the whole output when the channel has no row; otherwise each field below
    // would fail with a less useful message.
    ASSERT_FALSE(row.isEmpty()) << run.outText().toStdString();
    // QJsonObject returns its keys sorted, hence the alphabetical list. Comparing all of them
    // makes an added, renamed or dropped field fail, so a change of the format has to be made here
    // too.
    EXPECT_EQ(row.keys(),
              (QStringList{u"channel"_s, u"day"_s, u"next"_s, u"start"_s, u"startIso"_s, u"time"_s, u"title"_s}));
    expectTimedRow(row, channel, c.current);
    // The field must be there and hold null: the key check above proves that it is present, and
    // isNull() would be false for an absent one.
    if (QStringView(c.next.title).isEmpty()) {
        EXPECT_TRUE(row.value(u"next"_s).isNull()) << run.outText().toStdString();
        return;
    }
    const QJsonObject next = row.value(u"next"_s).toObject();
    // The nested row carries the same fields except a next of its own, so the output does not
    // chain on through the week.
    EXPECT_EQ(next.keys(), (QStringList{u"channel"_s, u"day"_s, u"start"_s, u"startIso"_s, u"time"_s, u"title"_s}));
    expectTimedRow(next, channel, c.next);
}

// The names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores. On Wednesday at 12:40 the 12:35 row is the last of CCTV-1's file, and 20:00 is the
// last of CCTV-2's, so both cases expect no next row.
INSTANTIATE_TEST_SUITE_P(
    Table, CliNowJson,
    ::testing::Values(NowJsonCase{"same_day",
                                  "Asia/Shanghai",
                                  u"2011-04-11 19:10",
                                  u"CCTV-1",
                                  {1, u"19:00", u"新闻联播", u"2011-04-11T19:00:00+08:00"},
                                  {1, u"19:30", u"焦点访谈", u"2011-04-11T19:30:00+08:00"}},
                      // After midnight the row of Monday's section is on, and the next one is two days on.
                      NowJsonCase{"past_midnight",
                                  "Asia/Shanghai",
                                  u"2011-04-12 00:20:30",
                                  u"CCTV-1",
                                  {1, u"00:15", u"午夜剧场", u"2011-04-12T00:15:00+08:00"},
                                  {3, u"12:00", u"新闻30分", u"2011-04-13T12:00:00+08:00"}},
                      NowJsonCase{"last_of_the_week",
                                  "Asia/Shanghai",
                                  u"2011-04-13 12:40",
                                  u"CCTV-1",
                                  {3, u"12:35", u"今日说法", u"2011-04-13T12:35:00+08:00"},
                                  {0, u"", u"", u""}},
                      NowJsonCase{"other_channel",
                                  "Asia/Shanghai",
                                  u"2011-04-11 21:00",
                                  u"CCTV-2",
                                  {1, u"20:00", u"对话", u"2011-04-11T20:00:00+08:00"},
                                  {0, u"", u"", u""}},
                      // The offset is the zone's at that instant: summer time in Berlin.
                      NowJsonCase{"berlin",
                                  "Europe/Berlin",
                                  u"2011-04-11 18:30",
                                  u"CCTV-2",
                                  {1, u"18:00", u"经济半小时", u"2011-04-11T18:00:00+02:00"},
                                  {1, u"20:00", u"对话", u"2011-04-11T20:00:00+02:00"}}),
    [](const ::testing::TestParamInfo<NowJsonCase>& info) { return std::string(info.param.name); });

TEST_F(CliSchedule, NowNamesTheDayOfARowOfAnotherDay) {
    installWeek(data, u"2011-4-11"_s);
    const CliRun run = cli({u"--now"_s, u"2011-04-13 10:00"_s, u"now"_s});
    ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
    // On Wednesday morning the latest row is still 00:15 from Monday's section, so it is led by
    // that section's day, 周一, although it began on Tuesday. The next row at 12:00 is on the same
    // Wednesday and gets no day. CCTV-2 has nothing left to come, so its line ends after the
    // title.
    EXPECT_EQ(run.outLines(), (QStringList{u"CCTV-1  周一 00:15     午夜剧场  next: 12:00     新闻30分"_s,
                                           u"CCTV-2  周一 20:00     对话"_s}));
}

// said needs to be only a part of the message, while heading must equal the whole first line.
struct ListingsWeekCase {
    const char* name;
    QStringList installed;
    QStringList options;
    int exitCode;
    const char16_t* said;    // a piece of stderr
    const char16_t* heading; // the first line of stdout; empty when none
};

void PrintTo(const ListingsWeekCase& c, std::ostream* os) {
    *os << c.name;
}

class CliListingsWeek : public CliSchedule, public ::testing::WithParamInterface<ListingsWeekCase> {};

TEST_P(CliListingsWeek, SaysWhichWeekItShowsAndWhy) {
    const ListingsWeekCase& c = GetParam();
    // A case without installed weeks skips the loop and runs against a folder that holds no
    // listings.
    for (const QString& key : c.installed)
        installWeek(data, key);
    const CliRun run = cli(QStringList{u"--now"_s, u"2011-04-13 10:00"_s, u"listings"_s, u"CCTV-1"_s} + c.options);
    // Checked without stopping, since the table also holds cases that must fail, and their message
    // and empty output are checked just the same.
    EXPECT_EQ(run.exitCode, c.exitCode) << run.errText().toStdString();
    EXPECT_TRUE(run.errText().contains(QString::fromUtf16(c.said))) << run.errText().toStdString();
    // value(0) gives an empty string when nothing was printed, so failed runs can be compared with
    // an empty heading.
    EXPECT_EQ(run.outLines().value(0), QString::fromUtf16(c.heading)) << run.outText().toStdString();
}

// The clock stands on Wednesday 2011-04-13. The current week opens on that day, but a next or
// picked week opens on its Monday unless --day says otherwise: key 2011-4-4 with wed gives
// 2011-4-6. Exit code 1 means that the week is well named but not installed. 2 means that the
// arguments cannot be right: 2011-4-12 is a Tuesday, and 2011-04-19 lies in the week 2011-4-18.
INSTANTIATE_TEST_SUITE_P(
    Table, CliListingsWeek,
    ::testing::Values(
        ListingsWeekCase{
            "current", {u"2011-4-11"_s}, {}, 0, u"week 2011-4-11, the current week.", u"CCTV-1  周三  2011-4-13"},
        ListingsWeekCase{"next_since_current_missing",
                         {u"2011-4-18"_s},
                         {},
                         0,
                         u"week 2011-4-18, the next week, since the current week 2011-4-11 is not installed.",
                         u"CCTV-1  周一  2011-4-18"},
        ListingsWeekCase{"picked_key",
                         {u"2011-4-4"_s, u"2011-4-11"_s},
                         {u"--week-key"_s, u"2011-4-4"_s},
                         0,
                         u"week 2011-4-4, as asked.",
                         u"CCTV-1  周一  2011-4-4"},
        ListingsWeekCase{"picked_key_and_day",
                         {u"2011-4-4"_s, u"2011-4-11"_s},
                         {u"--week-key"_s, u"2011-4-4"_s, u"--day"_s, u"wed"_s},
                         0,
                         u"as asked",
                         u"CCTV-1  周三  2011-4-6"},
        ListingsWeekCase{"date_picks_its_week",
                         {u"2011-4-4"_s, u"2011-4-11"_s},
                         {u"--day"_s, u"2011-04-05"_s},
                         0,
                         u"week 2011-4-4, as asked.",
                         u"CCTV-1  周二  2011-4-5"},
        ListingsWeekCase{"tomorrow",
                         {u"2011-4-11"_s},
                         {u"--day"_s, u"tomorrow"_s},
                         0,
                         u"the current week",
                         u"CCTV-1  周四  2011-4-14"},
        ListingsWeekCase{"unknown_key",
                         {u"2011-4-4"_s, u"2011-4-11"_s},
                         {u"--week-key"_s, u"2011-4-25"_s},
                         1,
                         u"no listings are installed for the week 2011-4-25; the installed weeks are: 2011-4-4, "
                         u"2011-4-11.",
                         u""},
        ListingsWeekCase{"key_not_a_monday", {u"2011-4-11"_s}, {u"--week-key"_s, u"2011-4-12"_s}, 2, u"2011-4-12", u""},
        ListingsWeekCase{"date_outside_the_key",
                         {u"2011-4-11"_s},
                         {u"--week-key"_s, u"2011-4-11"_s, u"--day"_s, u"2011-04-19"_s},
                         2,
                         u"the date 2011-04-19 does not lie in the week 2011-4-11.",
                         u""},
        ListingsWeekCase{"nothing_installed", {}, {}, 1, u"qarlin-cli update", u""}),
    [](const ::testing::TestParamInfo<ListingsWeekCase>& info) { return std::string(info.param.name); });

TEST_F(CliSchedule, ListingsOfAPickedWeekCarryItsStarts) {
    installWeek(data, u"2011-4-11"_s);
    installWeek(data, u"2011-4-18"_s);
    const CliRun run = cli({u"--now"_s, u"2011-04-13 10:00"_s, u"--json"_s, u"listings"_s, u"CCTV-1"_s, u"--week-key"_s,
                            u"2011-4-18"_s, u"--day"_s, u"1"_s});
    ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
    // Rows 0 and 1 are the date line and the day header, so the first programme is at index 2.
    const QJsonObject row = run.json().array().at(2).toObject();
    EXPECT_EQ(row[u"title"_s], u"新闻联播"_s);
    EXPECT_EQ(row[u"day"_s], 1);
    // 19 hours after the Monday of the picked week: 1303056000 + 68400 = 1303124400, whatever the
    // date line in the file says.
    EXPECT_EQ(row[u"start"_s].toInteger(), mondayApril18 + 19 * 3600);
}

struct ListingsCase {
    const char* name;
    QStringList options;
    QStringList titles;
    int firstDay; // 1–7: no row of an earlier day
};

void PrintTo(const ListingsCase& c, std::ostream* os) {
    *os << c.name;
}

class CliListings : public CliSchedule, public ::testing::WithParamInterface<ListingsCase> {};

TEST_P(CliListings, RowsOfTheChosenDays) {
    installWeek(data, u"2011-4-11"_s);
    const ListingsCase& c = GetParam();
    const CliRun run =
        cli(QStringList{u"--now"_s, u"2011-04-13 10:00"_s, u"--json"_s, u"listings"_s, u"CCTV-1"_s} + c.options);
    ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
    const QJsonArray rows = run.json().array();
    // Compares titles in their order, with date lines and day headers among them, as listings
    // gives those as rows too.
    EXPECT_EQ(titles(rows), c.titles);
    for (const QJsonValue& row : rows) {
        // A lower bound is enough here, as the title list above already settles which rows came.
        // For the day without rows the loop does not run.
        EXPECT_GE(row[u"day"_s].toInt(), c.firstDay);
        // Nothing was booked and no rule was added in this test, so both marks must be there and
        // false; an absent field would not equal false.
        EXPECT_EQ(row[u"booked"_s], false);
        EXPECT_EQ(row[u"rule"_s], false);
    }
}

// Without options the Wednesday of the clock is shown. Monday keeps its 00:15 row, since a day
// here is a section of the file and not a calendar date. The whole week has 6 + 3 = 9 rows.
INSTANTIATE_TEST_SUITE_P(Table, CliListings,
                         ::testing::Values(ListingsCase{"today", {}, {u"星期三"_s, u"新闻30分"_s, u"今日说法"_s}, 3},
                                           ListingsCase{"monday",
                                                        {u"--day"_s, u"1"_s},
                                                        {u"2011/4/11"_s, u"星期一"_s, u"新闻联播"_s, u"焦点访谈"_s,
                                                         u"晚间新闻"_s, u"午夜剧场"_s},
                                                        1},
                                           ListingsCase{"week",
                                                        {u"--week"_s},
                                                        {u"2011/4/11"_s, u"星期一"_s, u"新闻联播"_s, u"焦点访谈"_s,
                                                         u"晚间新闻"_s, u"午夜剧场"_s, u"星期三"_s, u"新闻30分"_s,
                                                         u"今日说法"_s},
                                                        1},
                                           ListingsCase{"empty day", {u"--day"_s, u"7"_s}, {}, 7}),
                         [](const ::testing::TestParamInfo<ListingsCase>& info) {
                             // The name "empty day" has a blank, which GoogleTest does not accept
                             // in a test name, so it becomes an underscore.
                             return QString::fromLatin1(info.param.name).replace(u' ', u'_').toStdString();
                         });

TEST_F(CliSchedule, ListingsOfTheNextWeekStartOnItsMonday) {
    // Only next week is installed: the desktop program shows it from Monday, and so does the CLI.
    installWeek(data, u"2011-4-18"_s);
    const CliRun run = cli({u"--now"_s, u"2011-04-13 10:00"_s, u"--json"_s, u"listings"_s, u"CCTV-1"_s});
    ASSERT_EQ(run.exitCode, 0);
    const QJsonArray rows = run.json().array();
    // Six rows are Monday's section; had the program kept today's weekday, Wednesday's three would
    // have come.
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows.at(2)[u"title"_s], u"新闻联播"_s);
    EXPECT_EQ(rows.at(2)[u"start"_s].toInteger(), mondayApril18 + 19 * 3600);

    const CliRun text = cli({u"--now"_s, u"2011-04-13 10:00"_s, u"listings"_s, u"CCTV-1"_s});
    ASSERT_FALSE(text.outLines().isEmpty());
    EXPECT_EQ(text.outLines().at(0), u"CCTV-1  周一  2011-4-18"_s);
}

TEST_F(CliSchedule, ListingsMarkNothingInTextWithoutBookings) {
    installWeek(data, u"2011-4-11"_s);
    const CliRun run = cli({u"--now"_s, u"2011-04-11 10:00"_s, u"listings"_s, u"CCTV-1"_s});
    ASSERT_EQ(run.exitCode, 0);
    const QStringList lines = run.outLines();
    // The heading and Monday's six rows. The heading, the date line and the day header come first,
    // so the 19:00 row is at index 3.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines.at(0), u"CCTV-1  周一  2011-4-11"_s);
    // Two blanks stand at the front of a row that carries no mark.
    EXPECT_TRUE(lines.at(3).startsWith(u"  19:00 "_s));
    EXPECT_TRUE(lines.at(3).endsWith(u" 新闻联播"_s));
}

TEST_F(CliSchedule, NothingInstalledFailsWithAHint) {
    const CliRun run = cli({u"--now"_s, u"2011-04-11 10:00"_s, u"--json"_s, u"now"_s});
    EXPECT_EQ(run.exitCode, 1);
    // With --json a failure still prints an object on stdout that repeats the exit code, so a
    // script can read the result there. The message for people goes to stderr and names the week
    // that was looked for.
    EXPECT_EQ(run.json().object()[u"exit"_s], 1);
    EXPECT_TRUE(run.errText().contains(u"qarlin-cli update"_s));
    EXPECT_TRUE(run.errText().contains(u"2011-4-11"_s));
}

TEST_F(CliSchedule, ParseReadsOneFileAgainstTheGivenWeek) {
    // The file lies outside the programs folder, so its path says nothing about the week and
    // --week has to. Its lines cover a tab and a blank as separator, a time with seconds, a
    // semicolon instead of the colon and an hour of one digit.
    const QString file = data.write(u"elsewhere/one.txt"_s, "2011/4/11\n"
                                                            "星期一\n"
                                                            "19:00\t新闻联播\n"
                                                            "23:30 晚间新闻\n"
                                                            "00:15:30\t午夜剧场\n"
                                                            "星期二\n"
                                                            "07;30\t早间节目\n"
                                                            "8:00\t一位数\n");
    const CliRun run = cli({u"--json"_s, u"parse"_s, file, u"--week"_s, u"2011-4-11"_s});
    ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();

    struct Row {
        int day;
        QString time;
        QString title;
        // 0 stands for no start, because toInteger() gives 0 for a value that is null or absent.
        // An empty time works the same way through toString().
        qint64 start;
        bool bookable;
    };
    // 00:15:30 comes after 23:30, so it counts from Tuesday: 86400 + 930 seconds after Monday's
    // midnight. 07;30 gets the start of 07:30 but cannot be booked. 8:00 is not taken as a time at
    // all, so the whole line, tab included, becomes the title.
    const Row expected[] = {
        {1, {}, u"2011/4/11"_s, 0, false},
        {1, {}, u"星期一"_s, 0, false},
        {1, u"19:00"_s, u"新闻联播"_s, mondayApril11 + 19 * 3600, true},
        {1, u"23:30"_s, u"晚间新闻"_s, mondayApril11 + 23 * 3600 + 1800, true},
        {1, u"00:15:30"_s, u"午夜剧场"_s, mondayApril11 + 86400 + 15 * 60 + 30, true},
        {2, {}, u"星期二"_s, 0, false},
        {2, u"07;30"_s, u"早间节目"_s, mondayApril11 + 86400 + 7 * 3600 + 1800, false},
        {2, {}, u"8:00\t一位数"_s, 0, false},
    };
    const QJsonArray rows = run.json().array();
    // Has to stop the test on a mismatch, as the loop uses the same index for the rows and for the
    // fixed array.
    ASSERT_EQ(rows.size(), static_cast<qsizetype>(std::size(expected)));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QJsonObject row = rows.at(i).toObject();
        const Row& want = expected[i];
        EXPECT_EQ(row.value(u"day"_s).toInt(), want.day) << i;
        EXPECT_EQ(row.value(u"time"_s).toString(), want.time) << i;
        EXPECT_EQ(row.value(u"title"_s).toString(), want.title) << i;
        EXPECT_EQ(row.value(u"start"_s).toInteger(), want.start) << i;
        EXPECT_EQ(row.value(u"bookable"_s).toBool(), want.bookable) << i;
    }

    // The same file against the next week moves every start by seven days.
    const CliRun later = cli({u"--json"_s, u"parse"_s, file, u"--week"_s, u"2011-4-18"_s});
    ASSERT_EQ(later.exitCode, 0);
    EXPECT_EQ(later.json().array().at(2)[u"start"_s].toInteger(), mondayApril18 + 19 * 3600);
}

TEST_F(CliSchedule, ParseOfAMissingFileFails) {
    const CliRun run = cli({u"parse"_s, data.filePath(u"none.txt"_s), u"--week"_s, u"2011-4-11"_s});
    EXPECT_EQ(run.exitCode, 1);
    // The error goes to stderr alone, so a caller reading stdout gets no half result.
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.errText().contains(u"none.txt"_s));
}

// A key is the date of a Monday without leading zeros, and a base is that Monday's local midnight
// in the case's zone, in seconds since 1970.
struct WeekCase {
    const char16_t* date; // empty: the date of --now
    const char* zone;
    const char16_t* currentKey;
    qint64 currentBase;
    const char16_t* nextKey;
    qint64 nextBase;
};

void PrintTo(const WeekCase& c, std::ostream* os) {
    *os << '"' << QString::fromUtf16(c.date).toStdString() << '"';
}

class CliWeek : public CliSchedule, public ::testing::WithParamInterface<WeekCase> {};

TEST_P(CliWeek, KeysAndBasesOfTheDate) {
    const WeekCase& c = GetParam();
    QStringList arguments{u"--now"_s, u"2011-04-13 10:00"_s, u"--json"_s, u"week"_s};
    // Without a date the option is left out altogether, so the program has to fall back on the
    // date of --now.
    if (!QStringView(c.date).isEmpty())
        arguments << u"--date"_s << QString::fromUtf16(c.date);
    const CliRun run = cli(arguments, c.zone);
    ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
    const QJsonObject week = run.json().object();
    // A missing key gives an undefined value and then an empty string or 0, so a changed layout
    // fails the comparison and does not crash the test.
    EXPECT_EQ(week[u"current"_s][u"key"_s].toString(), QString::fromUtf16(c.currentKey));
    EXPECT_EQ(week[u"current"_s][u"base"_s].toInteger(), c.currentBase);
    EXPECT_EQ(week[u"next"_s][u"key"_s].toString(), QString::fromUtf16(c.nextKey));
    EXPECT_EQ(week[u"next"_s][u"base"_s].toInteger(), c.nextBase);
}

// 2011-04-17 is a Sunday and still belongs to the Monday before it; 2012-01-01, also a Sunday, has
// its week begin in the old year. In Berlin the two bases are 601200 seconds apart, which is 167
// hours and not 168, so the next Monday cannot be found by adding 7 * 86400.
INSTANTIATE_TEST_SUITE_P(
    Table, CliWeek,
    ::testing::Values(WeekCase{u"", "Asia/Shanghai", u"2011-4-11", mondayApril11, u"2011-4-18", mondayApril18},
                      WeekCase{u"2011-04-17", "Asia/Shanghai", u"2011-4-11", mondayApril11, u"2011-4-18",
                               mondayApril18},
                      WeekCase{u"2012-01-01", "Asia/Shanghai", u"2011-12-26", 1324828800, u"2012-1-2", 1325433600},
                      // The week of the spring switch in Berlin is an hour short.
                      WeekCase{u"2011-03-27", "Europe/Berlin", u"2011-3-21", 1300662000, u"2011-3-28", 1301263200}));

TEST_F(CliSchedule, ChannelsInCatalogOrder) {
    const CliRun run = cli({u"--json"_s, u"channels"_s});
    ASSERT_EQ(run.exitCode, 0);
    const QJsonArray groups = run.json().array();
    // The number of groups and channels is fixed here on purpose of the checks below: index 28 is
    // the last group, and a change of the catalog has to be followed in this test.
    ASSERT_EQ(groups.size(), 29);
    qsizetype channels = 0;
    for (const QJsonValue& group : groups)
        channels += group[u"channels"_s].toArray().size();
    EXPECT_EQ(channels, 93);
    EXPECT_EQ(groups.at(0)[u"group"_s], u"央视"_s);
    EXPECT_EQ(groups.at(0)[u"channels"_s][0][u"name"_s], u"CCTV-1"_s);
    EXPECT_EQ(groups.at(0)[u"channels"_s][0][u"file"_s], u"01.txt"_s);
    EXPECT_EQ(groups.at(28)[u"group"_s], u"其它"_s);

    const CliRun text = cli({u"channels"_s});
    // The text has one line for each group and one for each channel, 122 together.
    EXPECT_EQ(text.outLines().size(), 29 + 93);
}

struct TypedChannel {
    const char16_t* typed;
    int exitCode;
    const char16_t* expected; // the channel shown, or the first name suggested
};

void PrintTo(const TypedChannel& c, std::ostream* os) {
    *os << '"' << QString::fromUtf16(c.typed).toStdString() << '"';
}

class CliChannelNames : public CliSchedule, public ::testing::WithParamInterface<TypedChannel> {};

TEST_P(CliChannelNames, ExactOrFoldedNamesWorkOthersGetTheClosest) {
    installWeek(data, u"2011-4-11"_s);
    const TypedChannel& c = GetParam();
    const CliRun run = cli({u"--now"_s, u"2011-04-11 10:00"_s, u"listings"_s, QString::fromUtf16(c.typed)});
    ASSERT_EQ(run.exitCode, c.exitCode);
    if (c.exitCode == 0) {
        // The two blanks and the weekday belong to the comparison: with the bare name, CCTV-1
        // would also match the heading of a longer name that begins with it.
        EXPECT_TRUE(run.outLines().value(0).startsWith(QString::fromUtf16(c.expected) + u"  周一"_s));
        return;
    }
    EXPECT_TRUE(run.out.isEmpty());
    const QString error = run.errText();
    EXPECT_TRUE(error.startsWith(u"qarlin-cli: "_s));
    // The whole error, suggestions included, has to fit on one line that ends with the only line
    // break.
    EXPECT_EQ(error.count(u'\n'), 1);
    const qsizetype list = error.indexOf(u"closest are: "_s);
    ASSERT_GE(list, 0) << error.toStdString();
    // The text searched for is 13 characters long, so this position is where the first suggestion
    // begins. Only that one is checked; the names after it may change.
    EXPECT_TRUE(error.mid(list + 13).startsWith(QString::fromUtf16(c.expected))) << error.toStdString();
}

// Letter case and the width of brackets are folded, so cctv-4(亚洲) finds the channel written with
// full-width ones. A missing hyphen, or a blank in its place, is not forgiven: cctv1 fails and
// gets CCTV-1 as the first suggestion.
INSTANTIATE_TEST_SUITE_P(Table, CliChannelNames,
                         ::testing::Values(TypedChannel{u"CCTV-1", 0, u"CCTV-1"},
                                           TypedChannel{u"cctv-4(亚洲)", 0, u"CCTV-4（亚洲）"},
                                           TypedChannel{u"cctv1", 1, u"CCTV-1"}, TypedChannel{u"CCTV-13", 1, u"CCTV-1"},
                                           TypedChannel{u"新闻", 1, u"CCTV-新闻"},
                                           TypedChannel{u"CCTV 高尔夫", 1, u"CCTV-高尔夫"}));

// ---------------------------------------------------------------------------------------------
// Listing files that are not what they seem: only regular files are read, and the encoding is
// decided per line, so CCTV-2 always loads and a bad line spoils no more than its own row.

// What GB18030 makes of a lone 0xFF byte.
QString gb18030Byte() {
    // The expected text is taken from Qt's own decoder and not written out. Stateless keeps no
    // state between calls, so the single byte is treated as complete input and not as the start of
    // a longer character.
    QStringDecoder decoder("GB18030", QStringDecoder::Flag::Stateless);
    return decoder(QByteArray("\xff"));
}

struct ListingFileCase {
    const char* name;
    // Gets the full path and returns false if the entry could not be made, which ends the test
    // before any command runs.
    std::function<bool(const QString& path)> makeCctv1; // makes CCTV-1's 01.txt
    QStringList monday;                                 // CCTV-1's Monday titles
    QStringList wednesday;
};

void PrintTo(const ListingFileCase& c, std::ostream* os) {
    *os << c.name;
}

class CliListingFiles : public CliSchedule, public ::testing::WithParamInterface<ListingFileCase> {};

TEST_P(CliListingFiles, EveryCommandFinishesAndReadsWhatIsReadable) {
    // Has to come first: writing this file also creates the week's folder, and the makers of
    // 01.txt do not create the folder above it.
    data.write(u"programs/2011-4-11/02.txt"_s, cctv2Week);
    ASSERT_TRUE(GetParam().makeCctv1(data.filePath(u"programs/2011-4-11/01.txt"_s)));
    const QStringList now{u"--now"_s, u"2011-04-11 21:00"_s, u"--json"_s};

    // A reader that waited for a FIFO's writer would hang here until the run is killed.
    const CliRun onAir = runner.run(
        QStringList{u"--data-dir"_s, data.path(), u"--tz"_s, u"Asia/Shanghai"_s} + now + QStringList{u"now"_s}, 10000);
    // A run stopped by the time limit has no result worth reading, so this is checked before the
    // exit code.
    ASSERT_TRUE(onAir.finished);
    ASSERT_EQ(onAir.exitCode, 0) << onAir.errText().toStdString();
    bool cctv2OnAir = false;
    // One match among the rows is enough, since CCTV-1 may be on the air as well when its file has
    // readable rows.
    for (const QJsonValue& row : onAir.json().array())
        cctv2OnAir = cctv2OnAir || (row[u"channel"_s] == u"CCTV-2"_s && row[u"title"_s] == u"对话"_s);
    EXPECT_TRUE(cctv2OnAir) << onAir.outText().toStdString();

    // Days 1 and 3 are the two sections that the files use. For the FIFO and the folder both lists
    // are empty, so an unreadable file must look like a channel without rows.
    for (const auto& [day, expected] : {std::pair{1, GetParam().monday}, std::pair{3, GetParam().wednesday}}) {
        const CliRun run = runner.run(QStringList{u"--data-dir"_s, data.path(), u"--tz"_s, u"Asia/Shanghai"_s} + now +
                                          QStringList{u"listings"_s, u"CCTV-1"_s, u"--day"_s, QString::number(day)},
                                      10000);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(titles(run.json().array()), expected) << "day " << day;
    }
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // True only if every byte was accepted. The file object closes at the end of the function, so
    // the data is written out before a command opens the file.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The first two cases put something other than a regular file at the path of 01.txt, a FIFO
// without a writer and a folder; the other two are regular files with bytes that are not valid
// UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Table, CliListingFiles,
    ::testing::Values(
        ListingFileCase{"fifo",
                        [](const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0; },
                        {},
                        {}},
        ListingFileCase{"folder", [](const QString& path) { return QDir().mkpath(path); }, {}, {}},
        // One GB18030 row in an otherwise UTF-8 file: that row is read as GB18030, the rest as
        // UTF-8, headers and all.
        ListingFileCase{"one_gb18030_line",
                        [](const QString& path) {
                            // Only the 19:30 row is converted; the literals around it stay UTF-8,
                            // so one file holds both encodings and decoding it as a whole in
                            // either would garble some titles.
                            return writeBytes(path, "2011/4/11\n星期一\n19:00\t新闻联播\n" +
                                                        gb18030(u"19:30\t焦点访谈\n"_s) + "星期三\n12:00\t新闻30分\n");
                        },
                        {u"2011/4/11"_s, u"星期一"_s, u"新闻联播"_s, u"焦点访谈"_s},
                        {u"星期三"_s, u"新闻30分"_s}},
        // A stray byte at the very end spoils only the last row.
        ListingFileCase{"bad_byte_at_the_end",
                        [](const QString& path) {
                            // The byte follows the last line break and so forms a line of its own.
                            // It has no time and becomes a third Wednesday row with the decoded
                            // byte as its title, while the rows before it stay as they were.
                            return writeBytes(path, "星期一\n19:00\t新闻联播\n星期三\n12:00\t新闻30分\n\xff");
                        },
                        {u"星期一"_s, u"新闻联播"_s},
                        {u"星期三"_s, u"新闻30分"_s, gb18030Byte()}}),
    [](const ::testing::TestParamInfo<ListingFileCase>& info) { return std::string(info.param.name); });

} // namespace
