// search: every timed row whose title holds a text (letter case, full-width forms and traditional
// characters folded) or spells its pinyin, in start order across the channels, with the booking marks.
#include "CliRunner.h"

#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;
using qarlin::test::CliRun;
using qarlin::test::CliRunner;
using qarlin::test::TempDataFolder;

namespace {

// Base of the plain and the table-driven tests here. GoogleTest builds a new fixture for each
// test, so a booking or rule made in one test does not reach the next, while several cli() calls
// inside one test share the same folder and runner.
class CliSearch : public ::testing::Test {
protected:
    void SetUp() override {
        // The second Monday heading carries a line without a time. It holds 新闻 on purpose: the
        // "chinese" case would list it if untimed rows were searched.
        data.write(u"programs/2011-4-11/01.txt"_s, "星期一\n"
                                                   "19:00\t新闻联播\n"
                                                   "20:00\tNBA 直播\n"
                                                   "星期三\n"
                                                   "08:00\t早间新闻\n"
                                                   "星期一\n"
                                                   "未定时的新闻行\n");
        // The three spellings, NBA in 01.txt and full-width ＮＢＡ and lower-case nba here, let one
        // needle prove the folding. The times interleave with those of 01.txt, so a result grouped
        // by channel would fail the order checks.
        data.write(u"programs/2011-4-11/02.txt"_s, "星期一\n"
                                                   "19:30\tＮＢＡ精选\n"
                                                   "21:00\t新闻调查\n"
                                                   "星期二\n"
                                                   "07:00\tnba 回放\n");
        // Details of two rows, as an import writes them beside the listings.
        data.write(u"programs/2011-4-11/details.tsv"_s, "qarlin-details\t1\n"
                                                        "CCTV-1\t1\t20:00\t\t湖人对凯尔特人\t\t\t\t\t\n"
                                                        "CCTV-2\t1\t21:00\t\t\t世界杯预选赛的幕后\t\t\t\t\n");
    }

    // Runs the command with the global options in front of it. The clock is fixed to Monday 10:00
    // in Shanghai, which makes 2011-4-11 the current week whenever and wherever the tests run, and
    // leaves the Monday evening rows still to come.
    CliRun cli(const QStringList& command) const {
        return runner.run(QStringList{u"--data-dir"_s, data.path(), u"--tz"_s, u"Asia/Shanghai"_s, u"--now"_s,
                                      u"2011-04-11 10:00"_s} +
                          command);
    }

    TempDataFolder data;
    CliRunner runner;
};

// One search that must succeed. `found` is the whole expected result, so a row too many fails as
// surely as a missing one.
struct SearchCase {
    const char* name;
    QStringList arguments; // after "search"
    QStringList found;     // "channel day time title", in the order printed
};

// GoogleTest finds this through the parameter's namespace and names the case in a failure; without
// it the struct would be printed as raw bytes.
void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.name;
}

// Takes WithParamInterface rather than TestWithParam because CliSearch already derives from
// ::testing::Test, and a second Test base would make the class ambiguous.
class CliSearchTable : public CliSearch, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(CliSearchTable, FindsTheRowsInStartOrder) {
    const CliRun run = cli(QStringList{u"--json"_s, u"search"_s} + GetParam().arguments);
    // Stops here on failure, since the output would not be the array of rows read below.
    ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
    QStringList found;
    // Flattens each row to the form used in the table: channel CCTV-1, day 3, time 08:00 and title
    // 早间新闻 become "CCTV-1 3 08:00 早间新闻".
    for (const QJsonValue& row : run.json().array())
        found.append(row[u"channel"_s].toString() + u' ' + QString::number(row[u"day"_s].toInt()) + u' ' +
                     row[u"time"_s].toString() + u' ' + row[u"title"_s].toString());
    EXPECT_EQ(found, GetParam().found);
}

// The names become part of the test names, so they must be unique and made of letters, digits and
// underscores. In "latin_and_pinyin" the needle nbazb is NBA followed by the initials of 直播,
// matched across the space in the title.
INSTANTIATE_TEST_SUITE_P(
    Table, CliSearchTable,
    ::testing::Values(
        // Untimed rows are no programmes and are not found.
        SearchCase{"chinese",
                   {u"新闻"_s},
                   {u"CCTV-1 1 19:00 新闻联播"_s, u"CCTV-2 1 21:00 新闻调查"_s, u"CCTV-1 3 08:00 早间新闻"_s}},
        SearchCase{"case_and_width_folded",
                   {u"nba"_s},
                   {u"CCTV-2 1 19:30 ＮＢＡ精选"_s, u"CCTV-1 1 20:00 NBA 直播"_s, u"CCTV-2 2 07:00 nba 回放"_s}},
        SearchCase{"full_width_needle", {u"ＮＢＡ 直"_s}, {u"CCTV-1 1 20:00 NBA 直播"_s}},
        SearchCase{"one_channel",
                   {u"NBA"_s, u"--channel"_s, u"cctv-2"_s},
                   {u"CCTV-2 1 19:30 ＮＢＡ精选"_s, u"CCTV-2 2 07:00 nba 回放"_s}},
        SearchCase{"one_day", {u"nba"_s, u"--day"_s, u"周二"_s}, {u"CCTV-2 2 07:00 nba 回放"_s}},
        SearchCase{"traditional", {u"新聞聯播"_s}, {u"CCTV-1 1 19:00 新闻联播"_s}},
        SearchCase{"pinyin_initials", {u"xwlb"_s}, {u"CCTV-1 1 19:00 新闻联播"_s}},
        SearchCase{"pinyin_syllables",
                   {u"xin wen"_s},
                   {u"CCTV-1 1 19:00 新闻联播"_s, u"CCTV-2 1 21:00 新闻调查"_s, u"CCTV-1 3 08:00 早间新闻"_s}},
        SearchCase{"latin_and_pinyin", {u"nbazb"_s}, {u"CCTV-1 1 20:00 NBA 直播"_s}},
        // Sub-titles and descriptions only when asked for (see nothing_matches_in_titles).
        SearchCase{"description", {u"世界杯"_s, u"--desc"_s}, {u"CCTV-2 1 21:00 新闻调查"_s}},
        SearchCase{"sub_title_by_pinyin", {u"huren"_s, u"--desc"_s}, {u"CCTV-1 1 20:00 NBA 直播"_s}},
        SearchCase{"title_still_found", {u"xwdc"_s, u"--desc"_s}, {u"CCTV-2 1 21:00 新闻调查"_s}}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

// One row is booked by hand and another is covered by a rule, so the three nba rows show the three
// possible first columns: blank, "*" and "R". The commands are separate runs that meet only
// through what they store.
TEST_F(CliSearch, RowsCarryTheirMarksInTextAndJson) {
    ASSERT_EQ(cli({u"book"_s, u"CCTV-1"_s, u"1"_s, u"20:00"_s}).exitCode, 0);
    ASSERT_EQ(cli({u"rules"_s, u"add"_s, u"回放"_s, u"--program"_s, u"回放"_s}).exitCode, 0);

    const CliRun text = cli({u"search"_s, u"nba"_s});
    ASSERT_EQ(text.exitCode, 0) << text.errText().toStdString();
    EXPECT_EQ(text.outLines(),
              (QStringList{u"  CCTV-2  周一 19:30     ＮＢＡ精选"_s, u"* CCTV-1  周一 20:00     NBA 直播"_s,
                           u"R CCTV-2  周二 07:00     nba 回放"_s}));

    // Monday alone leaves two of the three rows, CCTV-2 at 19:30 and then the booked CCTV-1 at
    // 20:00, hence index 1 below.
    const CliRun json = cli({u"--json"_s, u"search"_s, u"nba"_s, u"--day"_s, u"mon"_s});
    ASSERT_EQ(json.exitCode, 0);
    const QJsonArray rows = json.json().array();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0)[u"booked"_s], false);
    const QJsonObject first = rows.at(1).toObject();
    // QJsonObject returns its keys sorted, so the list is alphabetical. A field added to the
    // output has to be added here too.
    EXPECT_EQ(first.keys(), (QStringList{u"booked"_s, u"channel"_s, u"day"_s, u"rule"_s, u"start"_s, u"startIso"_s,
                                         u"time"_s, u"title"_s}));
    EXPECT_EQ(first[u"channel"_s], u"CCTV-1"_s);
    EXPECT_EQ(first[u"day"_s], 1);
    EXPECT_EQ(first[u"time"_s], u"20:00"_s);
    EXPECT_EQ(first[u"title"_s], u"NBA 直播"_s);
    // 1302451200 is Monday's midnight in Shanghai, 2011-04-10 16:00 UTC; twenty hours on gives
    // 1302523200, the same moment as startIso in the next check.
    EXPECT_EQ(first[u"start"_s].toInteger(), 1302451200 + 20 * 3600);
    EXPECT_EQ(first[u"startIso"_s], u"2011-04-11T20:00:00+08:00"_s);
    EXPECT_EQ(first[u"booked"_s], true);
    EXPECT_EQ(first[u"rule"_s], false);
}

// A search that must fail. `said` needs to be only a part of the final sentence.
struct SearchErrorCase {
    const char* name;
    QStringList arguments;
    int exitCode;
    const char16_t* said;
    const char16_t* week = nullptr; // the line naming the week searched before the sentence; null: none
};

void PrintTo(const SearchErrorCase& c, std::ostream* os) {
    *os << c.name;
}

class CliSearchErrors : public CliSearch, public ::testing::WithParamInterface<SearchErrorCase> {};

// Each case runs twice, without and with --json: the sentence on stderr must be the same kind in
// both, while stdout stays empty in the first and holds an object with the exit status in the
// second.
TEST_P(CliSearchErrors, OneSentenceAndTheStatus) {
    const SearchErrorCase& c = GetParam();
    for (const bool json : {false, true}) {
        const CliRun run =
            cli((json ? QStringList{u"--json"_s} : QStringList()) + QStringList{u"search"_s} + c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        if (json) {
            EXPECT_EQ(run.json().object().value(u"exit"_s).toInt(), c.exitCode) << run.out.toStdString();
        } else {
            EXPECT_TRUE(run.out.isEmpty());
        }
        const QStringList lines = run.errText().split(u'\n', Qt::SkipEmptyParts);
        // Has to stop the test when no line came, because first() and last() below need a list
        // that is not empty.
        ASSERT_EQ(lines.size(), c.week != nullptr ? 2 : 1) << run.errText().toStdString();
        if (c.week != nullptr) {
            EXPECT_EQ(lines.first(), QString::fromUtf16(c.week));
        }
        EXPECT_TRUE(lines.last().startsWith(u"qarlin-cli: "_s));
        EXPECT_TRUE(lines.last().contains(QString::fromUtf16(c.said))) << run.errText().toStdString();
    }
}

// Status 2 stands for arguments that cannot be understood, 1 for a well-formed search that finds
// no channel, week or programme. 2011-04-20 lies in the week of Monday 18 April, which the fixture
// does not install. 世界杯 occurs only in a description, so without --desc it matches nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, CliSearchErrors,
    ::testing::Values(
        SearchErrorCase{"blank_text", {u"  "_s}, 2, u"search needs"},
        SearchErrorCase{"bad_day", {u"nba"_s, u"--day"_s, u"someday"_s}, 2, u"\"someday\""},
        SearchErrorCase{"unknown_channel", {u"nba"_s, u"--channel"_s, u"CCTV-99"_s}, 1, u"closest"},
        SearchErrorCase{
            "week_not_installed", {u"nba"_s, u"--day"_s, u"2011-04-20"_s}, 1, u"the installed weeks are: 2011-4-11"},
        // As listings with nothing installed: a failure, not an empty result.
        SearchErrorCase{
            "nothing_matches", {u"天气"_s}, 1, u"no programme matches \"天气\"", u"week 2011-4-11, the current week."},
        SearchErrorCase{"nothing_matches_that_day",
                        {u"nba"_s, u"--day"_s, u"周三"_s},
                        1,
                        u"no programme matches \"nba\"",
                        u"week 2011-4-11, the current week."},
        SearchErrorCase{"nothing_matches_in_titles",
                        {u"世界杯"_s},
                        1,
                        u"no programme matches \"世界杯\"",
                        u"week 2011-4-11, the current week."}),
    [](const ::testing::TestParamInfo<SearchErrorCase>& info) { return std::string(info.param.name); });

} // namespace
