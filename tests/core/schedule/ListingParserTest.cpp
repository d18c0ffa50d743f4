/*
 * Runs listing text through the parser against a fixed Monday in Shanghai and compares the rows it
 * yields. Most checks flatten the seven day lists into one string per row, so a table can state
 * day, time, title and start together. The same table runs a second time with every line indented,
 * which sends the rows through the parser's other route, and generated lines compare the two
 * routes further. The rest covers long lines, the state of new entries, which times can be booked,
 * and how long rows live.
 */
#include "core/schedule/ListingParser.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QStringList>

#include <random>

using namespace qarlin;
using namespace Qt::StringLiterals;

namespace {

const QTimeZone shanghai("Asia/Shanghai");
// As an instant this is 16:00 UTC on 10 April, since Shanghai is eight hours ahead.
constexpr std::int64_t monday2011_4_11 = 1302451200; // 2011-04-11 00:00 in Shanghai

// One row as "day|time|title|local start" with "-" for rows without a start.
QStringList describe(const WeekLists& lists) {
    // Rows come out by day, then in list order, so a Monday block stands before a Tuesday one even
    // when the text has them the other way round.
    QStringList rows;
    for (int day = 0; day < daysPerWeek; ++day)
        for (const DayRow& entry : lists[static_cast<std::size_t>(day)]) {
            // A start of 0 marks a row without a time. The date is printed beside the day number
            // because they can disagree: a 00:15 row after 23:30 stays in Monday's list but starts
            // on 04-12.
            const QString start =
                entry->start == 0 ? u"-"_s
                                  : QDateTime::fromSecsSinceEpoch(entry->start, shanghai).toString(u"MM-dd HH:mm:ss"_s);
            rows << QString::number(day) + u'|' + entry->timeText + u'|' + entry->title + u'|' + start;
        }
    return rows;
}

QStringList parse(const QString& text) {
    const WeekTimeline timeline(shanghai, monday2011_4_11);
    return describe(ListingParser(timeline).parse(text));
}

struct ParseCase {
    const char* name;
    QString text;
    // Expected rows in the format of describe().
    QStringList rows;
};

// Keeps failure messages to the case name instead of the full listing text.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

class ListingParserTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ListingParserTable, Rows) {
    EXPECT_EQ(parse(GetParam().text), GetParam().rows);
}

// Rows before any header belong to day 0, and a header is a row of its own that sets the day for
// those after it. A line with an ASCII colon is no header, so "星期六 8:00" stays on Wednesday. A
// time earlier than the row above moves to the next date: 23:30 is followed by 00:15 on 04-12.
// Tuesday's header starts afresh, so its 00:10 is also 04-12. Hour 25 runs over by itself, making
// 25:30 01:30 on 04-12. Fields of up to three characters between time and title are dropped.
const ParseCase parseCases[] = {
    {"HeaderTimedAndPlainRows",
     u"2011/4/11\n星期一\n19:00\t新闻联播\n说明文字\n"_s,
     {u"0||2011/4/11|-"_s, u"0||星期一|-"_s, u"0|19:00|新闻联播|04-11 19:00:00"_s, u"0||说明文字|-"_s}},
    {"OneDigitHourIsPlain", u"9:30\t早间新闻\n"_s, {u"0||9:30\t早间新闻|-"_s}},
    {"MondayIsTriedFirst",
     u"星期二 星期一\n08:00 晨曲\n"_s,
     {u"0||星期二 星期一|-"_s, u"0|08:00|晨曲|04-11 08:00:00"_s}},
    {"HeaderWithClockTimeIsTimed",
     u"星期三\n20:00 星期五剧场\n星期六 8:00\n"_s,
     {u"2||星期三|-"_s, u"2|20:00|星期五剧场|04-13 20:00:00"_s, u"2||星期六 8:00|-"_s}},
    {"FullWidthColonDoesNotStopAHeader", u"星期四：节目\n"_s, {u"3||星期四：节目|-"_s}},
    {"EarlierHeaderAppendsToItsDay",
     u"星期二\n10:00 甲\n星期一\n11:00 乙\n星期二\n12:00 丙\n"_s,
     {u"0||星期一|-"_s, u"0|11:00|乙|04-11 11:00:00"_s, u"1||星期二|-"_s, u"1|10:00|甲|04-12 10:00:00"_s,
      u"1||星期二|-"_s, u"1|12:00|丙|04-12 12:00:00"_s}},
    {"ShortFieldIsDropped", u"20:00\t首播\t电视剧\n"_s, {u"0|20:00|电视剧|04-11 20:00:00"_s}},
    {"ThreeCharacterFieldIsDropped", u"20:00\t新首播\t电视剧\n"_s, {u"0|20:00|电视剧|04-11 20:00:00"_s}},
    {"FourCharacterFieldStays", u"20:00\t精彩首播\t电视剧\n"_s, {u"0|20:00|精彩首播\t电视剧|04-11 20:00:00"_s}},
    {"RunOfTabsBeforeTitle", u"21:00\t\t\t天气预报\n"_s, {u"0|21:00|天气预报|04-11 21:00:00"_s}},
    {"TabWinsOverSpaces", u"07:00 早间 新闻\t直播\n"_s, {u"0|07:00 早间 新闻|直播|04-11 07:00:00"_s}},
    {"SpacesInsideTitleStay", u"07:30  朝闻天下 特别节目  \n"_s, {u"0|07:30|朝闻天下 特别节目|04-11 07:30:00"_s}},
    {"ShortFieldBeforeSpacedTitle", u"07:30 直播 朝闻 天下\n"_s, {u"0|07:30|朝闻 天下|04-11 07:30:00"_s}},
    {"SemicolonGetsAStart", u"18;30 晚间\n"_s, {u"0|18;30|晚间|04-11 18:30:00"_s}},
    {"SecondsWhenEightCharacters",
     u"18:30:15 甲\n18:30:1 乙\n"_s,
     {u"0|18:30:15|甲|04-11 18:30:15"_s, u"0|18:30:1|乙|04-11 18:30:00"_s}},
    {"TimedLineWithoutSeparatorIsPlain", u"12:00新闻\n"_s, {u"0||12:00新闻|-"_s}},
    {"OnlyTabSpaceAndLineFeedAreTrimmed", u" \t\u3000节目\u3000\t \r\n"_s, {u"0||\u3000节目\u3000|-"_s}},
    {"CarriageReturnLineFeed", u"星期五\r\n09:00\t早安\r\n"_s, {u"4||星期五|-"_s, u"4|09:00|早安|04-15 09:00:00"_s}},
    {"BlankLinesAreSkipped", u"\n\n \t \n"_s, {}},
    {"LastLineWithoutLineFeed", u"星期日\n23:00 晚安"_s, {u"6||星期日|-"_s, u"6|23:00|晚安|04-17 23:00:00"_s}},
    {"AfterMidnightRollsOver",
     u"星期一\n23:30 夜\n00:15 午夜\n01:00 深夜\n星期二\n00:10 凌晨\n"_s,
     {u"0||星期一|-"_s, u"0|23:30|夜|04-11 23:30:00"_s, u"0|00:15|午夜|04-12 00:15:00"_s,
      u"0|01:00|深夜|04-12 01:00:00"_s, u"1||星期二|-"_s, u"1|00:10|凌晨|04-12 00:10:00"_s}},
    {"HourTwentyFive",
     u"星期一\n25:30 通宵\n03:00 之后\n"_s,
     {u"0||星期一|-"_s, u"0|25:30|通宵|04-12 01:30:00"_s, u"0|03:00|之后|04-12 03:00:00"_s}},
    {"DigitScanOfOddTimes",
     u"ab:cd 乱码\n-1:05 负数\n"_s,
     {u"0|ab:cd|乱码|04-11 00:00:00"_s, u"0|-1:05|负数|04-11 23:05:00"_s}},
};

// A tab before each line is trimmed away again, but it keeps the line off the short way that
// plain "HH:MM title" rows take: both ways must read every line alike.
QString withEveryLineIndented(const QString& text) {
    // Text ending in a line feed gains a last line holding just a tab. That trims to nothing and
    // adds no row, so the expected rows need no change.
    QString indented = u"\t"_s + text;
    return indented.replace(u'\n', u"\n\t"_s);
}

TEST_P(ListingParserTable, RowsAreTheSameTheGeneralWay) {
    EXPECT_EQ(parse(withEveryLineIndented(GetParam().text)), GetParam().rows);
}

// This one instantiation feeds both parameterised tests of the class, so a new table entry is
// checked on both routes.
INSTANTIATE_TEST_SUITE_P(Table, ListingParserTable, ::testing::ValuesIn(parseCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ListingParser, GeneratedLinesReadTheSameBothWays) {
    // Lines around the short way's length limit, mostly shaped like timed rows.
    constexpr char16_t alphabet[] = u"0123456789:;\t  ab星期一二日节目\r";
    // The standard fixes the output of mt19937 for a given seed, so a failure comes back with the
    // same text on any platform.
    std::mt19937 random(20110411);
    const auto pick = [&](qsizetype size) { return QChar(alphabet[random() % size]); };
    QString text;
    for (int line = 0; line < 2000; ++line) {
        // About half of the lines begin with a time from 10:10 to 29:59. Starting both numbers at
        // 10 keeps them at two digits without padding, and hours above 23 are included on purpose.
        if (random() % 2 == 0)
            text += QString::number(10 + random() % 20) + u':' + QString::number(10 + random() % 50);
        const int length = static_cast<int>(random() % 72);
        // The minus one leaves out the terminating NUL of the alphabet literal.
        for (int i = 0; i < length; ++i)
            text += pick(std::size(alphabet) - 1);
        text += u'\n';
    }
    const QStringList rows = parse(text);
    // Two empty results would also be equal, so this makes sure the comparison has substance. Some
    // lines are blank, hence fewer rows than the 2000 lines.
    EXPECT_GT(rows.size(), 1500);
    EXPECT_EQ(parse(withEveryLineIndented(text)), rows);
}

// The count is in UTF-16 units, of which this character takes one: 600 splits into 511 and 89.
TEST(ListingParser, LongLineIsReadInPiecesOf511) {
    const QString line = QString(600, u'甲');
    const WeekTimeline timeline(shanghai, monday2011_4_11);
    const WeekLists lists = ListingParser(timeline).parse(QString(line + u'\n'));
    ASSERT_EQ(lists[0].size(), 2u);
    EXPECT_EQ(lists[0][0]->title.size(), 511);
    EXPECT_EQ(lists[0][1]->title.size(), 89);
}

// A line of exactly 511 must not leave an empty piece behind it, and 1022 without a line feed
// makes two full ones, so three rows in all.
TEST(ListingParser, LineOfExactlyOnePieceGivesOneRow) {
    const WeekTimeline timeline(shanghai, monday2011_4_11);
    const WeekLists lists = ListingParser(timeline).parse(QString(QString(511, u'x') + u"\n"_s + QString(1022, u'y')));
    ASSERT_EQ(lists[0].size(), 3u);
    EXPECT_EQ(lists[0][2]->title, QString(511, u'y'));
}

// The parser knows neither the channel nor any booking, so those fields must keep their blank
// defaults.
TEST(ListingParser, EntriesAreFreshAndUnbooked) {
    const WeekTimeline timeline(shanghai, monday2011_4_11);
    const WeekLists lists = ListingParser(timeline).parse(u"19:00 新闻联播"_s);
    ASSERT_EQ(lists[0].size(), 1u);
    const ProgramEntry& entry = *lists[0][0];
    EXPECT_TRUE(entry.channelLabel.isEmpty());
    EXPECT_EQ(entry.booked, 0);
    EXPECT_EQ(entry.bookedByRule, 0);
}

struct BookableCase {
    const char16_t* timeText;
    bool bookable;
};

// The quotes make the empty time visible in the output.
void PrintTo(const BookableCase& c, std::ostream* os) {
    *os << '"' << QString::fromUtf16(c.timeText).toStdString() << '"';
}

class Bookable : public ::testing::TestWithParam<BookableCase> {};

// Only length and the third character count, not digits: "ab:cd" passes, while "9:000" has five
// characters but its colon second. "19;00" is refused although the parser does give semicolon
// times a start.
TEST_P(Bookable, NeedsFiveCharactersWithAColonThird) {
    const QString timeText = QString::fromUtf16(GetParam().timeText);
    ProgramEntry entry;
    // The string is a named local declared before the entry, so its characters outlast the entry
    // made from them.
    entry.timeText = EntryText(timeText);
    EXPECT_EQ(entry.isBookable(), GetParam().bookable) << timeText.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, Bookable,
                         ::testing::Values(BookableCase{u"19:00", true}, BookableCase{u"19:00:30", true},
                                           BookableCase{u"19;00", false}, BookableCase{u"19:0", false},
                                           BookableCase{u"", false}, BookableCase{u"9:000", false},
                                           BookableCase{u"ab:cd", true}));

} // namespace

TEST(ListingParser, RowsOutliveTheTextTheyWereReadFromAndTheirDayLists) {
    const WeekTimeline timeline(shanghai, monday2011_4_11);
    // The 600 unbroken characters at the end fall under Monday and make two pieces, which together
    // with the header and the 08:00 row gives that day four rows.
    QString text = u"星期三\n\n19:00 新闻联播\r\n星期一\n08:00\t朝闻天下\n"_s + QString(600, u'x');
    std::vector<EntryPtr> kept;
    {
        const WeekLists lists = ListingParser(timeline).parse(text);
        ASSERT_EQ(lists[2].size(), 2u);
        ASSERT_EQ(lists[0].size(), 4u);
        // Two ordinary rows from different days and the tail of the long line are kept. The day
        // lists go at the end of this block, leaving these pointers as the rows' holders.
        kept = {lists[2][1], lists[0][1], lists[0][3]};
    }
    // Overwriting comes before clearing so that a row still reading the source would show question
    // marks instead of text that merely looks intact.
    text.fill(u'?'); // the source changes and goes: the rows read their own copy
    text.clear();
    text.squeeze();
    EXPECT_EQ(kept[0]->timeText, u"19:00"_s);
    EXPECT_EQ(kept[0]->title, u"新闻联播"_s);
    EXPECT_EQ(kept[1]->title, u"朝闻天下"_s);
    // The second piece holds what the first left over, 600 - 511 = 89 characters.
    EXPECT_EQ(kept[2]->title, QString(600 - ListingParser::maxPieceLength, u'x'));
    kept[1]->booked = 1; // marks are per row
    EXPECT_EQ(kept[0]->booked, 0);
}
