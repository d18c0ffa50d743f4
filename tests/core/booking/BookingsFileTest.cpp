/*
 * Exercises the XML file tv.qdx, which holds one week of user bookings and the booking rules. The
 * fixture builds a small catalog under a fixed clock, and the tests send state both ways: flags on
 * catalog rows and rules on the pages become bytes, and documents become flags and rules. A save
 * also carries over stored bookings of the same week that no loaded row stands for, and a failed
 * save leaves the old file and the change marks in place. saveIfModified joins staged edits, the
 * save, the clearing of marks and the refresh in a fixed order.
 */
#include "core/booking/BookingsFile.h"
#include "core/booking/PlainBookingPages.h"

#include "BookingFixture.h"
#include "support/FileSizeLimit.h"
#include "support/TempDataFolder.h"
#include "support/TestPaths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>

using namespace qarlin;
using qarlin::test::addRow;
using qarlin::test::FileSizeLimit;
using qarlin::test::ManualClock;
using qarlin::test::TempDataFolder;
using namespace Qt::StringLiterals;
using ::testing::InSequence;
using ::testing::Return;

namespace {

// Expected documents are written as UTF-16 literals and compared as bytes, so the encoding of the
// file is checked along with its content.
QByteArray utf8(const char16_t* text) {
    return QString::fromUtf16(text).toUtf8();
}

// The defaults give a rule that is switched on, has no time window and accepts any channel. Tests
// name just the fields they care about.
BookingRule rule(const QString& name, const QString& program, const QString& from = {}, const QString& to = {},
                 const QString& channel = {}, int use = 1) {
    return {name, program, from, to, channel, use};
}

// GoogleTest builds a new fixture for each test, so folder, catalog, flags and pages start afresh
// and no test depends on another.
class BookingsFileTest : public ::testing::Test {
protected:
    // Runs after the members below are constructed, so clock and channel references are ready.
    // Days count from 0 for Monday to 6 for Sunday.
    BookingsFileTest() {
        // Wednesday 2011-04-13: the current week is the one of Monday 2011-04-11.
        mon1900 = addRow(cctv1, 0, u"19:00"_s, u"新闻联播"_s, clock);
        mon1930 = addRow(cctv1, 0, u"19:30"_s, u"焦点访谈"_s, clock);
        // Same channel, day and time as mon1930. The file stores weekday and time but no title, so
        // these two rows cannot be told apart once saved.
        mon1930b = addRow(cctv1, 0, u"19:30"_s, u"焦点访谈（重播）"_s, clock);
        // The one row stored with seconds: a document has to say 08:00:00 to find it, and 08:00
        // does not.
        tue0800 = addRow(cctv1, 1, u"08:00:00"_s, u"朝闻天下"_s, clock);
        sun2200 = addRow(cctv2, 6, u"22:00"_s, u"经济半小时"_s, clock);
        thu2000 = addRow(cctv10, 3, u"20:00"_s, u"探索发现"_s, clock);
    }

    QString tvQdx() const { return data.filePath(u"tv.qdx"_s); }
    // Puts raw bytes in place of tv.qdx, so tests can present documents that saveBookings would
    // never write.
    void writeFile(const QByteArray& bytes) const { data.write(u"tv.qdx"_s, bytes); }

    // "channel day time" of every entry with booked set, in catalog order, marking rule bookings.
    QStringList bookedEntries() const {
        // Lines end with the title, which keeps the two 19:30 rows distinguishable, and rule
        // bookings get a suffix: "CCTV-1 0 新闻联播" against "CCTV-10 3 探索发现 (rule)".
        QStringList out;
        catalog.forEachChannel([&](const Channel& channel) {
            for (int day = 0; day < daysPerWeek; ++day)
                for (const DayRow& entry : channel.days[static_cast<std::size_t>(day)])
                    if (entry->booked)
                        out << channel.displayName + u' ' + QString::number(day) + u' ' + entry->title +
                                   (entry->bookedByRule ? u" (rule)"_s : QString());
        });
        return out;
    }

    // Members are constructed in the order of declaration: store needs data and clock, file needs
    // store, and the channel references need catalog. Reordering these lines would hand out
    // objects that do not exist yet. The fixed date is what makes 2011-4-11 the current week in
    // the documents below.
    ManualClock clock{"Asia/Shanghai", u"2011-04-13 12:00"_s};
    TempDataFolder data;
    ScheduleStore store{data.path(), clock};
    BookingsFile file{store};
    ChannelCatalog catalog;
    // A new catalog already has these channels but no rows in them; addRow supplies the rows in
    // the constructor.
    Channel& cctv1 = *catalog.findChannel(u"CCTV-1");
    Channel& cctv2 = *catalog.findChannel(u"CCTV-2");
    Channel& cctv10 = *catalog.findChannel(u"CCTV-10");
    EntryPtr mon1900, mon1930, mon1930b, tue0800, sun2200, thu2000;
    PlainBookingPages pages;
};

TEST_F(BookingsFileTest, FileLiesInTheDataFolder) {
    EXPECT_EQ(file.filePath(), data.path() + u"/tv.qdx"_s);
}

TEST_F(BookingsFileTest, SaveWritesTheSchemaInCatalogOrderWithoutRuleBookings) {
    sun2200->booked = 1;                         // CCTV-2, booked first in time order
    tue0800->booked = 1;                         // CCTV-1, day 1
    mon1930b->booked = 1;                        // CCTV-1, day 0, second of its day
    mon1900->booked = 1;                         // CCTV-1, day 0, first of its day
    thu2000->booked = thu2000->bookedByRule = 1; // rule booking: never written
    ASSERT_TRUE(file.saveBookings(
        catalog, {rule(u"预订1"_s, u"新闻"_s, u"18:00"_s, u"23:59"_s), rule(u"空"_s, {}, {}, {}, {}, 0)}));

    // Comparing whole bytes fixes the form: the week date has no leading zeros, empty elements
    // close themselves, and use is yes or no. Channels follow the catalog and programs follow day
    // and row order, whatever order the flags were set in. The booking of mon1930b appears as a
    // bare 19:30.
    EXPECT_EQ(test::readFile(tvQdx()),
              utf8(u"<tv><user><week date=\"2011-4-11\">"
                   u"<channel name=\"CCTV-1\"><program weekday=\"0\" time=\"19:00\"/>"
                   u"<program weekday=\"0\" time=\"19:30\"/><program weekday=\"1\" time=\"08:00:00\"/></channel>"
                   u"<channel name=\"CCTV-2\"><program weekday=\"6\" time=\"22:00\"/></channel>"
                   u"</week></user><fixed>"
                   u"<bookoption><name>预订1</name><program>新闻</program><from>18:00</from><to>23:59</to>"
                   u"<channel/><use>yes</use></bookoption>"
                   u"<bookoption><name>空</name><program/><from/><to/><channel/><use>no</use></bookoption>"
                   u"</fixed></tv>"));
}

TEST_F(BookingsFileTest, EmptyStateStillWritesEveryPart) {
    ASSERT_TRUE(file.saveBookings(catalog, {}));
    // The week element keeps its date even without bookings, and fixed is written even without
    // rules.
    EXPECT_EQ(test::readFile(tvQdx()), QByteArray("<tv><user><week date=\"2011-4-11\"/></user><fixed/></tv>"));
}

TEST_F(BookingsFileTest, RoundTripKeepsEveryBookingAndRule) {
    mon1900->booked = 1;
    tue0800->booked = 1;
    sun2200->booked = 1;
    // Values that a careless writer would lose: markup characters, text of blanks alone, and
    // carriage returns, which an XML parser turns into line feeds unless they are written as
    // character references. The list also has nameless rules, a window that ends before it starts
    // and a channel the catalog does not know; none of them may be dropped or corrected.
    const RuleList rules{
        rule(u"预订1"_s, u"新闻"_s, u"18:00"_s, u"23:59"_s, u"CCTV-1"_s),
        rule({}, {}, {}, {}, {}, 0),
        rule({}, {}, {}, {}, {}, 1),
        rule(u"  "_s, u"<b>&amp;\"'"_s, u"\t"_s, u"a\r\nb\rc"_s, u"]]>"_s, 0),
        rule(u" 前后有空格 "_s, u"\u00a0"_s, u"08:00"_s, u"07:00"_s, u"不存在的频道"_s, 1),
    };
    ASSERT_TRUE(file.saveBookings(catalog, rules));

    // Loading goes into a second catalog, so flags set on the first cannot pass for loaded ones.
    ChannelCatalog loaded;
    Channel& loadedCctv1 = *loaded.findChannel(u"CCTV-1");
    Channel& loadedCctv2 = *loaded.findChannel(u"CCTV-2");
    // Copies time and title but no flags. CCTV-10 is left out because nothing is booked there.
    for (const auto& [from, to] : {std::pair<Channel*, Channel*>{&cctv1, &loadedCctv1}, {&cctv2, &loadedCctv2}})
        for (int day = 0; day < daysPerWeek; ++day)
            for (const DayRow& entry : from->days[static_cast<std::size_t>(day)])
                to->days[static_cast<std::size_t>(day)].push_back(makeEntry(entry->timeText, entry->title));
    PlainBookingPages loadedPages;
    ASSERT_TRUE(file.loadBookings(BookingsFile::UserPart | BookingsFile::RulePart, loaded, loadedPages));

    EXPECT_EQ(loadedPages.getRules(), rules);
    EXPECT_EQ(loadedCctv1.days[0][0]->booked, 1);
    EXPECT_EQ(loadedCctv1.days[1][0]->booked, 1);
    EXPECT_EQ(loadedCctv2.days[6][0]->booked, 1);
    // Five rows were copied, so a total of 3 shows that the two 19:30 rows stayed unbooked.
    int booked = 0;
    loaded.forEachChannel([&](const Channel& channel) {
        for (const DayList& day : channel.days)
            for (const DayRow& entry : day)
                booked += entry->booked;
    });
    EXPECT_EQ(booked, 3);
}

// A row whose time text is longer than the eight characters the reader compares is stored by
// those eight, so it is found again after a restart.
TEST_F(BookingsFileTest, LongTimeTextIsStoredAsTheComparedPart) {
    // Eleven characters, of which the first eight, 20:00:00, go into the file.
    const EntryPtr odd = addRow(cctv2, 2, u"20:00:00+08"_s, u"夜间新闻"_s, clock);
    odd->booked = 1;
    ASSERT_TRUE(file.saveBookings(catalog, {}));
    EXPECT_TRUE(test::readFile(tvQdx()).contains("<program weekday=\"2\" time=\"20:00:00\"/>"));
    // Cleared so that the 1 checked below can come from the file alone.
    odd->booked = 0;
    ASSERT_TRUE(file.loadBookings(BookingsFile::UserPart, catalog, pages));
    EXPECT_EQ(odd->booked, 1);
}

// Documents of the right form that exercise the reading rules of each part.
struct ReadCase {
    const char* name;
    const char16_t* document;
    std::vector<const char16_t*> expectBooked; // "channel day title" as bookedEntries() writes them
    std::vector<BookingRule> expectRules;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

// BookingsFileTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class BookingsFileReading : public BookingsFileTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(BookingsFileReading, AppliesWhatTheDocumentSays) {
    writeFile(QString::fromUtf16(GetParam().document).toUtf8());
    // Both parts are requested for each document, and the load must report success even where one
    // is absent: a document without fixed gives no rules, and one without user gives no bookings.
    // Skipped elements do not turn the result into a failure either.
    ASSERT_TRUE(file.loadBookings(BookingsFile::UserPart | BookingsFile::RulePart, catalog, pages));
    QStringList expected;
    for (const char16_t* line : GetParam().expectBooked)
        expected << QString::fromUtf16(line);
    // The order is that of the catalog and not of the document, so expectBooked must list its
    // lines by channel, then day.
    EXPECT_EQ(bookedEntries(), expected);
    EXPECT_EQ(pages.getRules(), GetParam().expectRules);
}

// WEEK, FIXED and END join with the literals between them into one document, since adjacent string
// literals are concatenated. Each piece needs the u prefix, and a case has to use them in this
// order to stay well-formed.
#define WEEK u"<tv><user><week date=\"2011-4-11\">"
#define FIXED u"</week></user><fixed>"
#define END u"</fixed></tv>"
// The use text is inserted as given. The whole text "no", in any letter case, switches a rule off;
// an empty text, "nope" and " no" with its leading blank leave it on.
#define OPTION(name, use)                                                                                              \
    u"<bookoption><name>" name u"</name><program/><from/><to/><channel/><use>" use u"</use></bookoption>"

// Weekdays are read by their leading number: " +1" gives 1, "6th" gives 6 and an empty text gives
// 0. Results outside 0 to 6 are skipped, as is a number too large to represent. Channel names are
// case-sensitive, so cctv-2 finds nothing. A week with another date, or with none, loses its
// bookings while the rules are still read. In the entity case full expansion would make 10 times
// 10 times 10 letters; the name must stay the literal text &c; instead.
const ReadCase readCases[] = {
    {"TimeMatchesTheWholeStoredText",
     WEEK u"<channel name=\"CCTV-1\"><program weekday=\"0\" time=\"19:30\"/><program weekday=\"1\" time=\"08:00\"/>"
          u"</channel>" FIXED END,
     {u"CCTV-1 0 焦点访谈"},
     {}},
    {"SecondsMatchWhenStored",
     WEEK u"<channel name=\"CCTV-1\"><program weekday=\"1\" time=\"08:00:00\"/></channel>" FIXED END,
     {u"CCTV-1 1 朝闻天下"},
     {}},
    {"UnknownChannelSkippedRestApplied",
     WEEK u"<channel name=\"CCTV-99\"><program weekday=\"0\" time=\"19:00\"/></channel>"
          u"<channel name=\"cctv-2\"><program weekday=\"6\" time=\"22:00\"/></channel>"
          u"<channel name=\"CCTV-2\"><program weekday=\"6\" time=\"22:00\"/></channel>" FIXED END,
     {u"CCTV-2 6 经济半小时"},
     {}},
    {"WeekdayReadLikeWcstol",
     WEEK u"<channel name=\"CCTV-1\"><program weekday=\" +1\" time=\"08:00:00\"/>"
          u"<program weekday=\"\" time=\"19:00\"/></channel>"
          u"<channel name=\"CCTV-2\"><program weekday=\"6th\" time=\"22:00\"/></channel>"
          u"<channel name=\"CCTV-10\"><program weekday=\"3\" time=\"20:00\"/></channel>" FIXED END,
     {u"CCTV-1 0 新闻联播", u"CCTV-1 1 朝闻天下", u"CCTV-2 6 经济半小时", u"CCTV-10 3 探索发现"},
     {}},
    {"WeekdayOutOfRangeSkipped",
     WEEK u"<channel name=\"CCTV-1\"><program weekday=\"99\" time=\"19:00\"/><program weekday=\"-1\" time=\"19:00\"/>"
          u"<program weekday=\"7\" time=\"19:00\"/><program weekday=\"99999999999999999999\" time=\"19:00\"/>"
          u"<program weekday=\"0\" time=\"19:00\"/></channel>" FIXED END,
     {u"CCTV-1 0 新闻联播"},
     {}},
    {"ElementsMissingAttributesSkipped",
     WEEK u"<channel><program weekday=\"0\" time=\"19:00\"/></channel>"
          u"<channel name=\"CCTV-1\"><program time=\"19:00\"/><program weekday=\"0\"/>"
          u"<program weekday=\"1\" time=\"08:00:00\"/></channel>" FIXED END,
     {u"CCTV-1 1 朝闻天下"},
     {}},
    {"BookoptionMissingAChildSkipped",
     WEEK FIXED u"<bookoption><name>缺</name><program/><from/><to/><channel/></bookoption>" OPTION(
         u"好", u"yes") u"<bookoption/>" END,
     {},
     {{u"好"_s, {}, {}, {}, {}, 1}}},
    {"UseNoInAnyCaseIsOff",
     WEEK FIXED OPTION(u"a", u"no") OPTION(u"b", u"NO") OPTION(u"c", u"No") OPTION(u"d", u"yes") OPTION(u"e", u"")
         OPTION(u"f", u"nope") OPTION(u"g", u" no") END,
     {},
     {{u"a"_s, {}, {}, {}, {}, 0},
      {u"b"_s, {}, {}, {}, {}, 0},
      {u"c"_s, {}, {}, {}, {}, 0},
      {u"d"_s, {}, {}, {}, {}, 1},
      {u"e"_s, {}, {}, {}, {}, 1},
      {u"f"_s, {}, {}, {}, {}, 1},
      {u"g"_s, {}, {}, {}, {}, 1}}},
    {"AnyWellFormedSpelling",
     u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- kept by hand -->\n<tv>\n  <user>\n    <week "
     u"date=\"2011-4-11\">\n"
     u"      <channel name=\"CCTV-1\">\n        <program time=\"19:00\" weekday=\"0\"></program>\n"
     u"      </channel>\n    </week>\n  </user>\n  <fixed>\n    <bookoption>\n"
     u"      <use>no</use>\n      <channel>CCTV-1</channel>\n      <to>23:00</to>\n      <from>20:00</from>\n"
     u"      <program><![CDATA[<新闻>]]>联<!-- c -->播</program>\n      <name>预订&#49;&amp;</name>\n"
     u"    </bookoption>\n  </fixed>\n</tv>\n",
     {u"CCTV-1 0 新闻联播"},
     {{u"预订1&"_s, u"<新闻>联播"_s, u"20:00"_s, u"23:00"_s, u"CCTV-1"_s, 0}}},
    {"OtherWeekGivesNoUserBookings",
     u"<tv><user><week date=\"2011-4-4\"><channel name=\"CCTV-1\"><program weekday=\"0\" time=\"19:00\"/></channel>"
     u"</week></user><fixed>" OPTION(u"旧", u"yes") END,
     {},
     {{u"旧"_s, {}, {}, {}, {}, 1}}},
    {"WeekWithoutDateSkipsOnlyTheUserPart",
     u"<tv><user><week><channel name=\"CCTV-1\"><program weekday=\"0\" time=\"19:00\"/></channel></week></user>"
     u"<fixed>" OPTION(u"r", u"yes") END,
     {},
     {{u"r"_s, {}, {}, {}, {}, 1}}},
    {"NoFixedMeansNoRules",
     u"<tv><user><week date=\"2011-4-11\"><channel name=\"CCTV-1\"><program weekday=\"0\" time=\"19:00\"/>"
     u"</channel></week></user></tv>",
     {u"CCTV-1 0 新闻联播"},
     {}},
    {"EntitiesAreNotExpanded",
     u"<!DOCTYPE tv [<!ENTITY a \"AAAAAAAAAA\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
     u"<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
     u"<tv><fixed><bookoption><name>&c;</name><program/><from/><to/><channel/><use/></bookoption></fixed></tv>",
     {},
     {{u"&c;"_s, {}, {}, {}, {}, 1}}},
};

#undef WEEK
#undef FIXED
#undef END
#undef OPTION

// The names label the generated tests, so a new row needs a unique one made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, BookingsFileReading, ::testing::ValuesIn(readCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One stored program sets one flag. Of two rows with the same time the first in the day's list
// gets it, as the title is not there to decide.
TEST_F(BookingsFileTest, OnlyTheFirstOfTwoEqualTimesIsBooked) {
    writeFile("<tv><user><week date=\"2011-4-11\"><channel name=\"CCTV-1\"><program weekday=\"0\" time=\"19:30\"/>"
              "</channel></week></user><fixed/></tv>");
    ASSERT_TRUE(file.loadBookings(BookingsFile::UserPart, catalog, pages));
    EXPECT_EQ(mon1930->booked, 1);
    EXPECT_EQ(mon1930b->booked, 0);
}

TEST_F(BookingsFileTest, ModesSelectTheParts) {
    const QByteArray document =
        "<tv><user><week date=\"2011-4-11\"><channel name=\"CCTV-1\"><program weekday=\"0\" time=\"19:00\"/>"
        "</channel></week></user><fixed><bookoption><name>r</name><program>x</program><from/><to/><channel/>"
        "<use>yes</use></bookoption></fixed></tv>";
    writeFile(document);
    const RuleList before{rule(u"原有"_s, u"电影"_s)};

    // A rule that is not in the document, so replacing the list during the user part would be
    // noticed.
    pages.setRules(before);
    mon1900->bookedByRule = 1; // the user part makes it a user booking
    ASSERT_TRUE(file.loadBookings(BookingsFile::UserPart, catalog, pages));
    EXPECT_EQ(mon1900->booked, 1);
    EXPECT_EQ(mon1900->bookedByRule, 0);
    EXPECT_EQ(pages.getRules(), before);

    // With the flag back at 0, a rule part that touched bookings would show. The rule part
    // replaces the list and does not append: 原有 is gone afterwards.
    mon1900->booked = 0;
    ASSERT_TRUE(file.loadBookings(BookingsFile::RulePart, catalog, pages));
    EXPECT_EQ(mon1900->booked, 0);
    EXPECT_EQ(pages.getRules(), (RuleList{rule(u"r"_s, u"x"_s)}));
}

TEST_F(BookingsFileTest, MissingFileChangesNothing) {
    pages.setRules({rule(u"原有"_s, u"电影"_s)});
    mon1900->booked = 1;
    // A missing file gives false, unlike a document that merely lacks a part, and must not be
    // taken for an empty one, which would clear the rules.
    EXPECT_FALSE(file.loadBookings(BookingsFile::UserPart | BookingsFile::RulePart, catalog, pages));
    EXPECT_EQ(pages.getRules(), (RuleList{rule(u"原有"_s, u"电影"_s)}));
    EXPECT_EQ(bookedEntries(), QStringList{u"CCTV-1 0 新闻联播"_s});
}

// For two levels the name element reads <a><a>x</a></a>. The empty use element leaves the rule
// switched on, which is what the rule() default in the comparison expects.
QByteArray deepNesting(int levels) {
    QByteArray bytes = "<tv><fixed><bookoption><name>";
    for (int i = 0; i < levels; ++i)
        bytes += "<a>";
    bytes += "x";
    for (int i = 0; i < levels; ++i)
        bytes += "</a>";
    bytes += "</name><program/><from/><to/><channel/><use/></bookoption></fixed></tv>";
    return bytes;
}

// Books sun2200 and holds one rule. The broken cases are cut from it, so it must be defined above
// them: globals in one source file are initialised in order. Tests that insert at position 4 rely
// on the text starting with the four bytes <tv>.
const QByteArray validDocument = "<tv><user><week date=\"2011-4-11\"><channel name=\"CCTV-2\">"
                                 "<program weekday=\"6\" time=\"22:00\"/></channel></week></user><fixed>"
                                 "<bookoption><name>新</name><program>y</program><from/><to/><channel/>"
                                 "<use>yes</use></bookoption></fixed></tv>";

// Hostile or broken files: each one must leave the rules and every flag as they were.
struct BrokenCase {
    const char* name;
    QByteArray bytes;
};

void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.name;
}

class BrokenBookingsFile : public BookingsFileTest, public ::testing::WithParamInterface<BrokenCase> {};

// Many documents go wrong after content that could already have been applied; TwoRoots fails
// behind a complete valid document. The load therefore has to accept the whole file before it
// changes a flag or a rule.
TEST_P(BrokenBookingsFile, ChangesNothing) {
    writeFile(GetParam().bytes);
    const RuleList before{rule(u"原有"_s, u"电影"_s)};
    pages.setRules(before);
    // Differs on purpose from validDocument, which would book sun2200 and bring the rule 新. A
    // half-applied load is thus visible, in user bookings as well as rule bookings.
    mon1900->booked = 1;
    thu2000->booked = thu2000->bookedByRule = 1;
    const QStringList bookedBefore = bookedEntries();

    EXPECT_FALSE(file.loadBookings(BookingsFile::UserPart | BookingsFile::RulePart, catalog, pages));
    EXPECT_EQ(pages.getRules(), before);
    EXPECT_EQ(bookedEntries(), bookedBefore);
}

// Works on its own copy and replaces each occurrence of the marker. A marker that does not occur
// would leave the document valid, and the case would then fail because the load succeeds.
QByteArray withByte(QByteArray bytes, const char* marker, const char* replacement) {
    return bytes.replace(marker, replacement);
}

// Binary states its length, 5, because the bytes begin with a zero that would end a C string.
// Truncated drops 10 of the 13 closing bytes and leaves </f. The UTF-8 cases cover distinct
// errors: e6 96 is 新 without its third byte, c3 28 lacks a continuation byte, c0 af is an overlong
// slash, and ed a0 80 encodes the surrogate U+D800. One error sits behind 300,000 bytes of good
// text, so checking just the beginning is not enough.
const BrokenCase brokenCases[] = {
    {"Empty", QByteArray()},
    {"NotXml", QByteArray("CCTV-1 0 19:00\n")},
    {"Binary", QByteArray("\x00\x01\x02\xff\xfe", 5)},
    {"OtherRoot", withByte(withByte(validDocument, "<tv>", "<html>"), "</tv>", "</html>")},
    {"Truncated", validDocument.left(validDocument.size() - 10)},
    {"TruncatedInAttribute", validDocument.left(validDocument.indexOf("22:00") + 2)},
    {"UnclosedRoot", QByteArray("<tv><fixed/>")},
    {"TwoRoots", validDocument + "<tv/>"},
    {"TextBesideRoot", validDocument + "tail"},
    {"InvalidUtf8InRuleText", withByte(validDocument, "<name>\xe6\x96\xb0", "<name>\xe6\x96")},
    {"InvalidUtf8InChannelName", withByte(validDocument, "CCTV-2", "CCTV-\xff")},
    {"InvalidUtf8InComment", validDocument + "<!-- \xc3\x28 -->"},
    {"InvalidUtf8FarIntoTheFile", "<tv><!--" + QString(100000, u'新').toUtf8() + "\xe6\x96-->" + validDocument.mid(4)},
    {"OverlongUtf8", withByte(validDocument, "<name>", "<name>\xc0\xaf")},
    {"EncodedSurrogate", withByte(validDocument, "<name>", "<name>\xed\xa0\x80")},
    {"CharacterReferenceToSurrogate", withByte(validDocument, "<name>", "<name>&#xD800;")},
    {"MismatchedTags", withByte(validDocument, "</fixed>", "</fix>")},
    {"Garbage50MB", QByteArray(50 * 1024 * 1024, '<')},
};

INSTANTIATE_TEST_SUITE_P(Table, BrokenBookingsFile, ::testing::ValuesIn(brokenCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Counterpart of the broken cases: size and depth alone are no reason to refuse a file. The
// nesting must not exhaust the call stack either.
TEST_F(BookingsFileTest, HugeButWellFormedFilesStillLoad) {
    // 100 000 levels of nesting inside a rule name: its text is what lies below.
    writeFile(deepNesting(100000));
    ASSERT_TRUE(file.loadBookings(BookingsFile::RulePart, catalog, pages));
    EXPECT_EQ(pages.getRules(), (RuleList{rule(u"x"_s, {})}));

    // Three-byte characters across many pieces of the UTF-8 check.
    QByteArray wide = validDocument;
    // Position 4 lies just behind the opening <tv>, so the comment is inside the root and the
    // document stays well-formed. It adds 300,000 bytes of text.
    wide.insert(4, "<!--" + QString(100000, u'新').toUtf8() + "-->");
    writeFile(wide);
    ASSERT_TRUE(file.loadBookings(BookingsFile::RulePart, catalog, pages));
    EXPECT_EQ(pages.getRules(), (RuleList{rule(u"新"_s, u"y"_s)}));

    // Four-byte characters, shifted so that each of their bytes in turn is the first of a piece.
    const QByteArray fourBytes = u"\U00020000"_s.toUtf8();
    ASSERT_EQ(fourBytes.size(), 4);
    // Zero to three ASCII letters in front move the four-byte characters along one byte at a time.
    for (int shift = 0; shift < 4; ++shift) {
        SCOPED_TRACE(shift);
        QByteArray shifted = validDocument;
        shifted.insert(4, "<!--" + QByteArray(shift, 'c') + fourBytes.repeated(20000) + "-->");
        writeFile(shifted);
        // Emptied on each pass, so the rule found afterwards was loaded with this shift and is not
        // left from the one before.
        pages.setRules({});
        ASSERT_TRUE(file.loadBookings(BookingsFile::RulePart, catalog, pages));
        EXPECT_EQ(pages.getRules(), (RuleList{rule(u"新"_s, u"y"_s)}));
    }

    // 50 MB of comment around a valid document.
    QByteArray padded = validDocument;
    // As large as the Garbage50MB case, which must fail; here the same amount of data has to load.
    padded.insert(4, "<!--" + QByteArray(50 * 1024 * 1024, 'c') + "-->");
    writeFile(padded);
    ASSERT_TRUE(file.loadBookings(BookingsFile::UserPart | BookingsFile::RulePart, catalog, pages));
    EXPECT_EQ(sun2200->booked, 1);
    EXPECT_EQ(pages.getRules(), (RuleList{rule(u"新"_s, u"y"_s)}));
}

// The byte ff does not occur in UTF-8, so a plain UTF-8 check would turn this file away. The byte
// order mark has to decide the encoding first.
TEST_F(BookingsFileTest, Utf16DocumentWithByteOrderMarkIsRead) {
    QByteArray bytes("\xff\xfe", 2);
    const QString text = QString::fromUtf8(validDocument);
    // utf16() gives code units in the byte order of the host, which agrees with the mark ff fe on
    // little-endian machines. Each unit takes two bytes, hence the doubled size.
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    writeFile(bytes);
    ASSERT_TRUE(file.loadBookings(BookingsFile::UserPart | BookingsFile::RulePart, catalog, pages));
    EXPECT_EQ(sun2200->booked, 1);
    EXPECT_EQ(pages.getRules(), (RuleList{rule(u"新"_s, u"y"_s)}));
}

// For the test that cares about the order of calls; the tests that look at the resulting state use
// PlainBookingPages.
class MockPages : public BookingPages {
public:
    MOCK_METHOD(RuleList, getRules, (), (const, override));
    MOCK_METHOD(void, setRules, (RuleList), (override));
    MOCK_METHOD(void, storeEdits, (), (override));
    MOCK_METHOD(bool, bookingsChanged, (), (const, override));
    MOCK_METHOD(void, clearBookingsChanged, (), (override));
    MOCK_METHOD(bool, ruleEditMark, (), (const, override));
    MOCK_METHOD(void, clearRuleEditMark, (), (override));
    MOCK_METHOD(bool, modifiedMark, (), (const, override));
    MOCK_METHOD(void, clearModifiedMark, (), (override));
    MOCK_METHOD(void, rebuildBookedList, (), (override));
    MOCK_METHOD(void, wakeReminders, (), (override));
};

TEST_F(BookingsFileTest, SaveIfModifiedStoresEditsSavesClearsThenRefreshes) {
    ::testing::NiceMock<MockPages> mock;
    // With modifiedMark and bookingsChanged at their default of false, this mark alone must lead
    // to the save. The mock keeps returning true even after clearRuleEditMark.
    ON_CALL(mock, ruleEditMark()).WillByDefault(Return(true));
    {
        // Expectations made in this scope must be met in this order. Edits are stored before
        // getRules, or the file would miss them. The modified mark is cleared after the rules are
        // fetched for writing, and the list is rebuilt before the reminders wake, so that they
        // find the new state.
        InSequence order;
        EXPECT_CALL(mock, storeEdits());
        EXPECT_CALL(mock, clearRuleEditMark());
        EXPECT_CALL(mock, getRules()).WillOnce(Return(RuleList{rule(u"改"_s, u"新闻"_s)}));
        EXPECT_CALL(mock, clearRuleEditMark());
        EXPECT_CALL(mock, clearModifiedMark());
        EXPECT_CALL(mock, rebuildBookedList());
        EXPECT_CALL(mock, wakeReminders());
    }
    // Stands outside the sequence: it must happen once, but its place among the other calls is
    // left open.
    EXPECT_CALL(mock, clearBookingsChanged());
    EXPECT_EQ(file.saveIfModified(true, catalog, mock), BookingsFile::SaveOutcome::Saved);
    EXPECT_TRUE(test::readFile(tvQdx()).contains("<name>改</name>"));
}

TEST_F(BookingsFileTest, SaveIfModifiedWithoutMarksWritesNothing) {
    EXPECT_EQ(file.saveIfModified(true, catalog, pages), BookingsFile::SaveOutcome::NothingToSave);
    // Nothing to save means that no file is created, not even an empty document.
    EXPECT_FALSE(QFile::exists(tvQdx()));

    // Without refresh nothing is rebuilt.
    BookedList list(catalog, clock);
    // The pages hold a pointer to list, which is therefore declared first and destroyed last.
    PlainBookingPages withList(&list);
    mon1900->booked = 1;
    withList.markBookingsChanged();
    EXPECT_EQ(file.saveIfModified(false, catalog, withList), BookingsFile::SaveOutcome::Saved);
    // mon1900 is booked in the catalog, so a count of 0 shows that the list was not rebuilt. The
    // mark is cleared all the same, because that depends on the save and not on the refresh.
    EXPECT_EQ(list.count(), 0);
    EXPECT_FALSE(withList.bookingsChanged());
}

TEST_F(BookingsFileTest, StagedEditsReachTheFileAndTheBookedList) {
    BookedList list(catalog, clock);
    PlainBookingPages withList(&list);
    withList.setRules({rule(u"预订1"_s, {})});
    // Staged texts are raw field contents. On their way into the rule the blanks around 探索 go and
    // 00:00 to 23:59 becomes two empty times, as the checks below expect.
    withList.stageEdits(u" 探索 "_s, u"00:00"_s, u"23:59"_s, u"CCTV-10"_s);
    ASSERT_EQ(file.saveIfModified(true, catalog, withList), BookingsFile::SaveOutcome::Saved);

    EXPECT_FALSE(withList.ruleEditMark() || withList.modifiedMark());
    EXPECT_EQ(withList.getRules(), (RuleList{rule(u"预订1"_s, u"探索"_s, {}, {}, u"CCTV-10"_s)}));
    EXPECT_TRUE(test::readFile(tvQdx()).contains("<program>探索</program><from/><to/><channel>CCTV-10</channel>"));
    // The test sets no flag itself, so this entry comes from the rule: 探索 is part of 探索发现, the row
    // on CCTV-10. The refresh has to apply the stored rule for it to appear.
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.snapshot()[0].title, u"探索发现"_s);
}

TEST_F(BookingsFileTest, FailedSaveKeepsThePreviousFileAndTheMarks) {
    const QByteArray previous = "<tv><user><week date=\"2011-4-11\"/></user><fixed/></tv>";
    writeFile(previous);
    // The previous file has neither rules nor bookings. One of each makes the new document longer,
    // so it cannot fit the limit below.
    pages.addRule(rule(u"预订1"_s, u"一个相当长的节目名称，使文件比限制更大"_s));
    pages.markBookingsChanged();
    mon1900->booked = 1;

    {
        // The limit equals the size of the old file and ends with this scope, so the retry further
        // down runs without it.
        const FileSizeLimit limit(static_cast<rlim_t>(previous.size()));
        EXPECT_EQ(file.saveIfModified(false, catalog, pages), BookingsFile::SaveOutcome::Failed);
    }
    EXPECT_EQ(test::readFile(tvQdx()), previous);
    // Both marks must survive a failure; otherwise the next saveIfModified would answer
    // NothingToSave and the changes would be lost.
    EXPECT_TRUE(pages.modifiedMark());
    EXPECT_TRUE(pages.bookingsChanged());
    EXPECT_EQ(QDir(data.path()).entryList(QDir::Files), QStringList{u"tv.qdx"_s}); // no temporary left behind

    // The next save (the one at exit, say) tries again and succeeds.
    EXPECT_EQ(file.saveIfModified(false, catalog, pages), BookingsFile::SaveOutcome::Saved);
    EXPECT_FALSE(pages.modifiedMark() || pages.bookingsChanged());
    EXPECT_TRUE(test::readFile(tvQdx()).contains("<program weekday=\"0\" time=\"19:00\"/>"));
}

TEST_F(BookingsFileTest, SaveCreatesAMissingDataFolder) {
    // Two folder levels are missing, so creating just the last one would not be enough.
    const ScheduleStore nested(data.filePath(u"new/folder"_s), clock);
    const BookingsFile nestedFile(nested);
    ASSERT_TRUE(nestedFile.saveBookings(catalog, {}));
    EXPECT_TRUE(QFile::exists(data.filePath(u"new/folder/tv.qdx"_s)));
}

} // namespace

namespace {

// A save keeps the file's bookings of the saved week that no loaded row stands for; the loaded
// rows decide about their own bookings.
struct KeepCase {
    const char* name;
    const char16_t* storedWeek; // the file's <week> element
    const char16_t* savedWeek;  // the saved file's <week> element
};

void PrintTo(const KeepCase& c, std::ostream* os) {
    *os << c.name;
}

class BookingsFileKeeping : public BookingsFileTest, public ::testing::WithParamInterface<KeepCase> {};

TEST_P(BookingsFileKeeping, SavesWhatNoLoadedRowStandsFor) {
    writeFile(u"<tv><user>"_s.toUtf8() + QString::fromUtf16(GetParam().storedWeek).toUtf8() +
              "</user><fixed><bookoption><name>r</name><program>x</program><from/><to/><channel/><use>yes</use>"
              "</bookoption></fixed></tv>");
    // Loading first sets the flags of rows the document names. The changes below then act on that
    // state, as they would in a running program.
    ASSERT_TRUE(file.loadBookings(BookingsFile::UserPart | BookingsFile::RulePart, catalog, pages));
    // The user's changes since: Monday 19:00 on CCTV-1 cancelled, Sunday 22:00 on CCTV-2 booked;
    // and a rule that owns Thursday 20:00 on CCTV-10.
    mon1900->booked = 0;
    // Done in each case, which is why the Sunday booking on CCTV-2 appears in all expected
    // documents.
    sun2200->booked = 1;
    // Marks the row as the rule's whether or not the document booked it. It is then not written as
    // a user booking, and its stored entry is not kept either, because a loaded row stands for it.
    thu2000->bookedByRule = 1;
    ASSERT_TRUE(file.saveBookings(catalog, pages.getRules()));
    // Compared as text, so a failure shows readable channel names. The rule has to come back
    // unchanged next to the merged week.
    EXPECT_EQ(QString::fromUtf8(test::readFile(tvQdx())),
              u"<tv><user>"_s + QString::fromUtf16(GetParam().savedWeek) +
                  u"</user><fixed><bookoption><name>r</name><program>x</program><from/><to/><channel/><use>yes</use>"
                  u"</bookoption></fixed></tv>"_s);
}

// Takes the content as an argument, unlike the earlier macro of this name, which had to be
// undefined first.
#define WEEK(inner) u"<week date=\"2011-4-11\">" inner u"</week>"
#define CCTV2_SUNDAY u"<channel name=\"CCTV-2\"><program weekday=\"6\" time=\"22:00\"/></channel>"

// A stored booking is identified by channel, weekday and time. Catalog channels come first and
// merge by day: on CCTV-1 the 21:00 without a row follows the loaded 19:30, and 08:00 is kept
// because the loaded row says 08:00:00. Channels outside the catalog follow in the order of their
// first appearance, and the two 旧频道 elements become one whose programs keep file order, day 2
// before day 0. Their times are kept whole, so 07:00:00+8 is not shortened. Equal entries are
// written once.
const KeepCase keepCases[] = {
    {"CancelledRowIsGone", WEEK(u"<channel name=\"CCTV-1\"><program weekday=\"0\" time=\"19:00\"/></channel>"),
     WEEK(CCTV2_SUNDAY)},
    {"UnknownChannelsKeptInFileOrderAfterTheCatalog",
     WEEK(u"<channel name=\"旧频道\"><program weekday=\"2\" time=\"08:00\"/></channel>"
          u"<channel name=\"CCTV-1\"><program weekday=\"0\" time=\"19:00\"/></channel>"
          u"<channel name=\"cctv-2\"><program weekday=\"1\" time=\"09:00\"/></channel>"
          u"<channel name=\"旧频道\"><program weekday=\"0\" time=\"07:00:00+8\"/></channel>"),
     WEEK(CCTV2_SUNDAY u"<channel name=\"旧频道\"><program weekday=\"2\" time=\"08:00\"/>"
                       u"<program weekday=\"0\" time=\"07:00:00+8\"/></channel>"
                       u"<channel name=\"cctv-2\"><program weekday=\"1\" time=\"09:00\"/></channel>")},
    // Days and times no loaded row has (their listings are missing): kept on their channel, each
    // after the loaded rows of its day.
    {"RowsThatAreNotLoadedKept",
     WEEK(u"<channel name=\"CCTV-2\"><program weekday=\"6\" time=\"23:00\"/><program weekday=\"2\" time=\"20:00\"/>"
          u"</channel><channel name=\"CCTV-1\"><program weekday=\"0\" time=\"19:30\"/>"
          u"<program weekday=\"0\" time=\"21:00\"/><program weekday=\"1\" time=\"08:00\"/></channel>"),
     WEEK(u"<channel name=\"CCTV-1\"><program weekday=\"0\" time=\"19:30\"/><program weekday=\"0\" time=\"21:00\"/>"
          u"<program weekday=\"1\" time=\"08:00\"/></channel>"
          u"<channel name=\"CCTV-2\"><program weekday=\"2\" time=\"20:00\"/><program weekday=\"6\" time=\"22:00\"/>"
          u"<program weekday=\"6\" time=\"23:00\"/></channel>")},
    {"KeptOnceThoughStoredTwice",
     WEEK(u"<channel name=\"X\"><program weekday=\"1\" time=\"08:00\"/><program weekday=\"1\" time=\"08:00\"/>"
          u"</channel><channel name=\"X\"><program weekday=\"1\" time=\"08:00\"/></channel>"),
     WEEK(CCTV2_SUNDAY u"<channel name=\"X\"><program weekday=\"1\" time=\"08:00\"/></channel>")},
    // A loaded row a rule books now is the rule's: the rule recreates it.
    {"RuleBookedRowNotWritten", WEEK(u"<channel name=\"CCTV-10\"><program weekday=\"3\" time=\"20:00\"/></channel>"),
     WEEK(CCTV2_SUNDAY)},
    {"ElementsTheReaderSkipsAreNotKept",
     WEEK(u"<channel><program weekday=\"0\" time=\"1\"/></channel><channel name=\"X\"><program time=\"1\"/>"
          u"<program weekday=\"9\" time=\"1\"/></channel>"),
     WEEK(CCTV2_SUNDAY)},
    {"AnotherWeeksBookingsEnd",
     u"<week date=\"2011-4-4\"><channel name=\"X\"><program weekday=\"1\" time=\"08:00\"/></channel></week>",
     WEEK(CCTV2_SUNDAY)},
};

#undef WEEK
#undef CCTV2_SUNDAY

INSTANTIATE_TEST_SUITE_P(Table, BookingsFileKeeping, ::testing::ValuesIn(keepCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A save while no listings are loaded (none installed yet) and the load after they came back:
// the desktop program's order, through saveIfModified.
TEST_F(BookingsFileTest, BookingsOfAWeekWithoutListingsComeBackWithTheListings) {
    mon1900->booked = 1;
    sun2200->booked = 1;
    ASSERT_TRUE(file.saveBookings(catalog, {}));

    // Has channels but no rows, so the user part finds nothing to flag and the load still
    // succeeds.
    ChannelCatalog empty;
    PlainBookingPages desktop;
    ASSERT_TRUE(file.loadBookings(BookingsFile::RulePart, empty, desktop));
    ASSERT_TRUE(file.loadBookings(BookingsFile::UserPart, empty, desktop));
    // Sets the modified mark, without which saveIfModified would write nothing. That save sees no
    // booked row at all, so the two bookings survive because they are carried over from the file.
    desktop.addRule(rule(u"新"_s, u"新闻"_s));
    ASSERT_EQ(file.saveIfModified(false, empty, desktop), BookingsFile::SaveOutcome::Saved);

    // Reset so that the flags seen next are the ones read back from the file.
    mon1900->booked = sun2200->booked = 0;
    ASSERT_TRUE(file.loadBookings(BookingsFile::UserPart | BookingsFile::RulePart, catalog, pages));
    EXPECT_EQ(bookedEntries(), (QStringList{u"CCTV-1 0 新闻联播"_s, u"CCTV-2 6 经济半小时"_s}));
    EXPECT_EQ(pages.getRules(), (RuleList{rule(u"新"_s, u"新闻"_s)}));
}

TEST_F(BookingsFileTest, AnUnreadablePreviousFileContributesNothing) {
    // The program element is complete, but the elements around it are never closed. The file is
    // dropped as a whole and nothing is salvaged from it, while the save itself still succeeds.
    writeFile("<tv><user><week date=\"2011-4-11\"><channel name=\"X\"><program weekday=\"1\" time=\"08:00\"/>");
    ASSERT_TRUE(file.saveBookings(catalog, {}));
    EXPECT_EQ(test::readFile(tvQdx()), QByteArray("<tv><user><week date=\"2011-4-11\"/></user><fixed/></tv>"));
}

// Whatever a killed save left at the temporary name, the next save replaces it, leaves nothing
// behind and writes nowhere else.
struct LeftoverCase {
    const char* name;
    // A plain function pointer, which lambdas without captures convert to. The folder is passed in
    // because the table is global and has no fixture to reach.
    void (*leave)(const TempDataFolder& data);
};

void PrintTo(const LeftoverCase& c, std::ostream* os) {
    *os << c.name;
}

class BookingsFileLeftover : public BookingsFileTest, public ::testing::WithParamInterface<LeftoverCase> {};

TEST_P(BookingsFileLeftover, IsReplacedByTheNextSave) {
    writeFile("<tv><user><week date=\"2011-4-11\"/></user><fixed/></tv>");
    // Narrower than the usual default permissions, so the check for 0600 shows that the mode of
    // the old file carries over to its replacement.
    QFile::setPermissions(tvQdx(), QFile::ReadOwner | QFile::WriteOwner);
    // Target of the link case: writing through the link would change this content.
    data.write(u"elsewhere"_s, "untouched");
    GetParam().leave(data);

    mon1900->booked = 1;
    ASSERT_TRUE(file.saveBookings(catalog, {}));
    EXPECT_TRUE(test::readFile(tvQdx()).contains("time=\"19:00\""));
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(tvQdx()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(test::readFile(data.filePath(u"elsewhere"_s)), QByteArray("untouched"));
    // QDir::System makes the listing include fifos and dangling links, which would otherwise go
    // unnoticed. Names come sorted, so elsewhere stands before tv.qdx.
    EXPECT_EQ(QDir(data.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{u"elsewhere"_s, u"tv.qdx"_s}));
}

// tv.qdx.new is the temporary name. The cases differ in what opening the leftover would do: a
// read-only file refuses writing to an ordinary user, a link leads to another file, and a fifo
// blocks the writer until a reader appears. The save therefore has to remove the leftover and not
// write into it.
const LeftoverCase leftoverCases[] = {
    {"HalfWrittenFile", [](const TempDataFolder& data) { data.write(u"tv.qdx.new"_s, "<tv><user><we"); }},
    {"ReadOnlyFile",
     [](const TempDataFolder& data) { QFile::setPermissions(data.write(u"tv.qdx.new"_s, "<tv>"), QFile::ReadOwner); }},
    {"LinkToAnotherFile",
     [](const TempDataFolder& data) { QFile::link(data.filePath(u"elsewhere"_s), data.filePath(u"tv.qdx.new"_s)); }},
    {"Fifo",
     [](const TempDataFolder& data) { ::mkfifo(QFile::encodeName(data.filePath(u"tv.qdx.new"_s)).constData(), 0600); }},
};

INSTANTIATE_TEST_SUITE_P(Table, BookingsFileLeftover, ::testing::ValuesIn(leftoverCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
