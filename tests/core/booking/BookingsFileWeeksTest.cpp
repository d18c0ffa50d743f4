// The bookings of two weeks: "tv.qdx" keeps the current week's and the rules, "tv.next.qdx" the
// installed next week's, and at the week's turn the side file's become the current week's.
#include "core/booking/BookingsFile.h"
#include "core/booking/PlainBookingPages.h"

#include "support/ManualClock.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <QFileInfo>

using namespace qarlin;
using qarlin::test::ManualClock;
using qarlin::test::TempDataFolder;
using namespace Qt::StringLiterals;
using RowsWeek = BookingsFile::RowsWeek;

namespace {

constexpr const char* rules = "<fixed><bookoption><name>晚间</name><program>新闻</program><from>18:00</from>"
                              "<to>23:59</to><channel/><use>yes</use></bookoption></fixed>";

QByteArray document(const char* week, const char* channels, const char* fixed = "<fixed/>") {
    return QByteArray("<tv><user><week date=\"") + week + "\">" + channels + "</week></user>" + fixed + "</tv>";
}

class BookingsFileWeeks : public ::testing::Test {
protected:
    BookingsFileWeeks() {
        // Rows of one week: which week they are of is what the load and the save are told.
        for (const char16_t* time : {u"19:00", u"19:30"})
            cctv1.days[0].push_back(makeEntry(QString::fromUtf16(time), u"新闻"_s, {}, 1));
        cctv2.days[6].push_back(makeEntry(u"22:00"_s, u"经济半小时"_s, {}, 1));
    }

    QString tvQdx() const { return data.filePath(u"tv.qdx"_s); }
    QString sideFile() const { return data.filePath(u"tv.next.qdx"_s); }

    // "CCTV-1 0 19:00" per user-booked row.
    QStringList marks() const {
        QStringList out;
        catalog.forEachChannel([&](const Channel& channel) {
            for (int day = 0; day < daysPerWeek; ++day)
                for (const DayRow& entry : channel.days[static_cast<std::size_t>(day)])
                    if (entry->isBookedByUser())
                        out << channel.displayName + u' ' + QString::number(day) + u' ' + entry->timeText;
        });
        return out;
    }

    // Sunday evening: the current week is 2011-4-11, the next 2011-4-18.
    ManualClock clock{"Asia/Shanghai", u"2011-04-17 21:00"_s};
    TempDataFolder data;
    ScheduleStore store{data.path(), clock};
    BookingsFile file{store};
    ChannelCatalog catalog;
    Channel& cctv1 = *catalog.findChannel(u"CCTV-1");
    Channel& cctv2 = *catalog.findChannel(u"CCTV-2");
    PlainBookingPages pages;
};

TEST_F(BookingsFileWeeks, NextWeeksBookingsGoToTheSideFileInTheSameFormWithoutRules) {
    data.write(u"tv.qdx"_s, document("2011-4-11",
                                     "<channel name=\"CCTV-2\"><program weekday=\"6\" time=\"22:00\"/></channel>"
                                     "<channel name=\"旧频道\"><program weekday=\"1\" time=\"08:00\"/></channel>",
                                     rules));
    ASSERT_TRUE(file.loadBookings(BookingsFile::RulePart, catalog, pages));
    // The rows shown are the next week's: tv.qdx's bookings are no marks of theirs.
    ASSERT_TRUE(file.loadBookings(BookingsFile::UserPart, catalog, pages, RowsWeek::Next));
    EXPECT_TRUE(marks().isEmpty());

    cctv1.days[0][0]->booked = 1;
    ASSERT_TRUE(file.saveBookings(catalog, pages.getRules(), {}, RowsWeek::Next));

    EXPECT_EQ(test::readFile(sideFile()),
              document("2011-4-18", "<channel name=\"CCTV-1\"><program weekday=\"0\" time=\"19:00\"/></channel>"));
    // tv.qdx keeps its one week, every booking of it and the rules.
    EXPECT_EQ(test::readFile(tvQdx()),
              document("2011-4-11",
                       "<channel name=\"CCTV-2\"><program weekday=\"6\" time=\"22:00\"/></channel>"
                       "<channel name=\"旧频道\"><program weekday=\"1\" time=\"08:00\"/></channel>",
                       rules));

    // Read back onto fresh rows of the next week, and kept when those are saved again.
    cctv1.days[0][0]->booked = 0;
    ASSERT_TRUE(file.loadBookings(BookingsFile::UserPart, catalog, pages, RowsWeek::Next));
    EXPECT_EQ(marks(), QStringList{u"CCTV-1 0 19:00"_s});
    cctv2.days[6][0]->booked = 1;
    ASSERT_TRUE(file.saveBookings(catalog, pages.getRules(), {}, RowsWeek::Next));
    EXPECT_EQ(test::readFile(sideFile()),
              document("2011-4-18", "<channel name=\"CCTV-1\"><program weekday=\"0\" time=\"19:00\"/></channel>"
                                    "<channel name=\"CCTV-2\"><program weekday=\"6\" time=\"22:00\"/></channel>"));
}

TEST_F(BookingsFileWeeks, AnUnreadableSideFileIsNeverWrittenOver) {
    const QByteArray cut = "<tv><user><week date=\"2011-4-18\"><channel name=\"CCTV-1\"><program weekd";
    data.write(u"tv.next.qdx"_s, cut);
    data.write(u"tv.qdx"_s, document("2011-4-11", "", rules));
    ASSERT_TRUE(file.nextWeekReadProblem());
    EXPECT_EQ(file.nextWeekReadProblem()->kind, BookingsFile::ReadProblem::Kind::NotWellFormed);

    cctv1.days[0][0]->booked = 1;
    pages.markBookingsChanged();
    EXPECT_EQ(file.saveIfModified(false, catalog, pages, {}, RowsWeek::Next), BookingsFile::SaveOutcome::Failed);
    EXPECT_EQ(test::readFile(sideFile()), cut);
    EXPECT_EQ(test::readFile(tvQdx()), document("2011-4-11", "", rules));
    EXPECT_TRUE(pages.bookingsChanged());
}

// The week's turn: Monday 2011-04-18 has begun and its rows are loaded as the current week's.
struct TurnCase {
    const char* name;
    const char* tvQdx;     // nullptr: missing
    const char* sideFile;  // nullptr: missing
    const char* marks;     // the rows booked after the load, "CCTV-1 0 19:00" joined by ","
    const char* savedTv;   // tv.qdx after the save
    const char* savedSide; // the side file after it; nullptr: gone
};

void PrintTo(const TurnCase& c, std::ostream* os) {
    *os << c.name;
}

class BookingsFileTurn : public BookingsFileWeeks, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(BookingsFileTurn, TheSideFilesBookingsBecomeTheCurrentWeeks) {
    const TurnCase& c = GetParam();
    clock.setLocal(u"2011-04-18 06:00"_s);
    if (c.tvQdx != nullptr)
        data.write(u"tv.qdx"_s, c.tvQdx);
    if (c.sideFile != nullptr)
        data.write(u"tv.next.qdx"_s, c.sideFile);

    file.loadBookings(BookingsFile::RulePart, catalog, pages);
    file.loadBookings(BookingsFile::UserPart, catalog, pages);
    EXPECT_EQ(marks().join(u','), QString::fromUtf8(c.marks));

    ASSERT_TRUE(file.saveBookings(catalog, pages.getRules()));
    EXPECT_EQ(test::readFile(tvQdx()).toStdString(), c.savedTv);
    if (c.savedSide == nullptr)
        EXPECT_FALSE(QFileInfo::exists(sideFile()));
    else
        EXPECT_EQ(test::readFile(sideFile()).toStdString(), c.savedSide);
}

#define MONDAY_1900 "<channel name=\"CCTV-1\"><program weekday=\"0\" time=\"19:00\"/></channel>"
#define SUNDAY_2200 "<channel name=\"CCTV-2\"><program weekday=\"6\" time=\"22:00\"/></channel>"
#define OLD_CHANNEL "<channel name=\"旧频道\"><program weekday=\"2\" time=\"08:00\"/></channel>"
#define RULES                                                                                                          \
    "<fixed><bookoption><name>晚间</name><program>新闻</program><from>18:00</from><to>23:59</to><channel/>"        \
    "<use>yes</use></bookoption></fixed>"
#define DOC(week, channels, fixed) "<tv><user><week date=\"" week "\">" channels "</week></user>" fixed "</tv>"
#define EMPTY_WEEK(fixed) "<tv><user><week date=\"2011-4-18\"/></user>" fixed "</tv>"
#define CUT_SIDE "<tv><user><week date=\"2011-4-18\">" MONDAY_1900 "<chan"

const TurnCase turnCases[] = {
    {"BothFiles", DOC("2011-4-11", SUNDAY_2200, RULES), DOC("2011-4-18", MONDAY_1900, "<fixed/>"), "CCTV-1 0 19:00",
     DOC("2011-4-18", MONDAY_1900, RULES), nullptr},
    {"OnlyTheSideFile", nullptr, DOC("2011-4-18", MONDAY_1900, "<fixed/>"), "CCTV-1 0 19:00",
     DOC("2011-4-18", MONDAY_1900, "<fixed/>"), nullptr},
    {"OnlyTvQdx", DOC("2011-4-11", SUNDAY_2200, RULES), nullptr, "", EMPTY_WEEK(RULES), nullptr},
    {"NeitherFile", nullptr, nullptr, "", EMPTY_WEEK("<fixed/>"), nullptr},
    // Bookings no loaded row stands for (a channel the catalog lost) are carried over too.
    {"SideBookingsWithoutRowsKept", DOC("2011-4-11", "", RULES), DOC("2011-4-18", MONDAY_1900 OLD_CHANNEL, "<fixed/>"),
     "CCTV-1 0 19:00", DOC("2011-4-18", MONDAY_1900 OLD_CHANNEL, RULES), nullptr},
    {"UnreadableSideFileLeftAsItIs", DOC("2011-4-11", SUNDAY_2200, RULES), CUT_SIDE, "", EMPTY_WEEK(RULES), CUT_SIDE},
    // tv.qdx already holds this week (saved since the turn): a side file left of it is stale.
    {"TvQdxOfThisWeekWins", DOC("2011-4-18", SUNDAY_2200, RULES), DOC("2011-4-18", MONDAY_1900, "<fixed/>"),
     "CCTV-2 6 22:00", DOC("2011-4-18", SUNDAY_2200, RULES), nullptr},
    // A side file of the new next week stays for its own week.
    {"SideFileOfTheNewNextWeekStays", DOC("2011-4-18", SUNDAY_2200, RULES), DOC("2011-4-25", MONDAY_1900, "<fixed/>"),
     "CCTV-2 6 22:00", DOC("2011-4-18", SUNDAY_2200, RULES), DOC("2011-4-25", MONDAY_1900, "<fixed/>")},
};

#undef MONDAY_1900
#undef SUNDAY_2200
#undef OLD_CHANNEL
#undef RULES
#undef DOC
#undef EMPTY_WEEK
#undef CUT_SIDE

INSTANTIATE_TEST_SUITE_P(Table, BookingsFileTurn, ::testing::ValuesIn(turnCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
