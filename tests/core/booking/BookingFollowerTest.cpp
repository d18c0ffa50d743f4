#include "core/booking/BookingFollower.h"
#include "core/booking/PlainBookingPages.h"
#include "core/schedule/ScheduleStore.h"

#include "BookingFixture.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <initializer_list>

using namespace qarlin;
using qarlin::test::addRow;
using qarlin::test::ManualClock;
using qarlin::test::readFile;
using qarlin::test::TempDataFolder;
using namespace Qt::StringLiterals;

namespace {

struct Row {
    int day;
    const char16_t* time;
    const char16_t* title;
    const char16_t* channel = u"CCTV-1";
};

const QString weekKey = u"2011-4-11"_s;

// The booked rows of every channel as "channel day time title".
QStringList bookedRows(const ChannelCatalog& catalog) {
    QStringList out;
    catalog.forEachChannel([&](const Channel& channel) {
        for (int day = 0; day < daysPerWeek; ++day)
            for (const DayRow& entry : channel.days[static_cast<std::size_t>(day)])
                if (entry->isBookedByUser())
                    out << channel.displayName + u' ' + QString::number(day) + u' ' + entry->timeText + u' ' +
                               entry->title;
    });
    return out;
}

// An update that replaces the week on disk: tv.qdx holds the bookings of the old rows; the new
// rows are loaded, the file's user part applied, the bookings followed and the file saved.
class BookingFollowerTest : public ::testing::Test {
protected:
    void fill(ChannelCatalog& catalog, std::initializer_list<Row> rows) const {
        for (const Row& row : rows)
            addRow(*catalog.findChannel(QString::fromUtf16(row.channel)), row.day, QString::fromUtf16(row.time),
                   QString::fromUtf16(row.title), clock);
    }
    void book(ChannelCatalog& catalog, int day, const QString& time) const {
        BookingsFile::rowOf(*catalog.findChannel(u"CCTV-1"), day, time)->booked = 1;
    }
    // Holds the old week's bookings and writes them to tv.qdx as a save does.
    BookingFollower holdAndSave(const ChannelCatalog& old) const {
        EXPECT_TRUE(file.saveBookings(old, {}));
        return BookingFollower(old, weekKey);
    }
    // The new week as the program loads it: its rows, then the file's user part.
    void load(ChannelCatalog& fresh, std::initializer_list<Row> rows) {
        fill(fresh, rows);
        ASSERT_TRUE(file.loadBookings(BookingsFile::UserPart, fresh, pages));
    }

    ManualClock clock{"Asia/Shanghai", u"2011-04-13 12:00"_s};
    TempDataFolder data;
    ScheduleStore store{data.path(), clock};
    BookingsFile file{store};
    PlainBookingPages pages;
};

enum class Result { Stays, Moves, Lost };

struct FollowCase {
    const char* name;
    std::initializer_list<Row> newRows;
    Result result;
    // The booked row afterwards ("CCTV-1 0 19:45 智慧树"); null for none.
    const char16_t* bookedAfter;
};

void PrintTo(const FollowCase& c, std::ostream* os) {
    *os << c.name;
}

class FollowTable : public BookingFollowerTest, public ::testing::WithParamInterface<FollowCase> {};

// Monday 19:45 "智慧树" is booked; the revised week is installed over it.
TEST_P(FollowTable, BookingFollowsItsProgrammeOrStaysAsStored) {
    const FollowCase& c = GetParam();
    ChannelCatalog old;
    fill(old, {{0, u"19:00", u"新闻联播"}, {0, u"19:45", u"智慧树"}, {0, u"20:30", u"天气预报"}});
    book(old, 0, u"19:45"_s);
    const BookingFollower held = holdAndSave(old);

    ChannelCatalog fresh;
    load(fresh, c.newRows);
    const BookingFollower::Outcome outcome = held.follow(fresh, weekKey);
    const bool lost = c.result == Result::Lost;
    ASSERT_EQ(outcome.moved.size(), c.result == Result::Moves ? 1U : 0U);
    if (c.result == Result::Moves) {
        EXPECT_EQ(outcome.moved.front().from.place, (BookingsFile::StoredBooking{u"CCTV-1"_s, 0, u"19:45"_s}));
    }
    ASSERT_EQ(outcome.lost.size(), lost ? 1U : 0U);
    if (lost) {
        EXPECT_EQ(outcome.lost.front().title, u"智慧树"_s);
    }
    ASSERT_TRUE(file.saveBookings(fresh, {}, outcome.vacated()));

    // What the next start finds: the booking where it followed to, or where the file kept it.
    ChannelCatalog restarted;
    load(restarted, c.newRows);
    const QStringList expected =
        c.bookedAfter != nullptr ? QStringList{QString::fromUtf16(c.bookedAfter)} : QStringList{};
    EXPECT_EQ(bookedRows(fresh), expected);
    EXPECT_EQ(bookedRows(restarted), expected);
    // A moved booking leaves nothing behind at its old time; a lost one is kept as it was.
    const std::vector<BookingsFile::StoredBooking> kept =
        BookingsFile::unplacedBookings(readFile(file.filePath()), weekKey, restarted);
    const bool keptAsItWas = lost && expected.isEmpty();
    ASSERT_EQ(kept.size(), keptAsItWas ? 1U : 0U);
    if (keptAsItWas) {
        EXPECT_EQ(kept.front(), (BookingsFile::StoredBooking{u"CCTV-1"_s, 0, u"19:45"_s}));
    }
}

const FollowCase followCases[] = {
    {"StaysWhereItIs", {{0, u"19:00", u"新闻联播"}, {0, u"19:45", u"智慧树"}}, Result::Stays, u"CCTV-1 0 19:45 智慧树"},
    {"MovedByMinutes", {{0, u"19:00", u"新闻联播"}, {0, u"19:50", u"智慧树"}}, Result::Moves, u"CCTV-1 0 19:50 智慧树"},
    {"MovedEarlier", {{0, u"19:30", u"智慧树"}, {0, u"19:45", u"新闻联播"}}, Result::Moves, u"CCTV-1 0 19:30 智慧树"},
    {"ListedWithSeconds", {{0, u"19:50:00", u"智慧树"}}, Result::Moves, u"CCTV-1 0 19:50:00 智慧树"},
    {"ThreeHoursLater", {{0, u"22:45", u"智慧树"}}, Result::Moves, u"CCTV-1 0 22:45 智慧树"},
    {"ThreeHoursEarlier", {{0, u"16:45", u"智慧树"}}, Result::Moves, u"CCTV-1 0 16:45 智慧树"},
    {"PastTheThreeHourEdge", {{0, u"16:44", u"智慧树"}, {0, u"22:46", u"智慧树"}}, Result::Lost, nullptr},
    {"TwoAtEqualDistanceTakesTheEarlier",
     {{0, u"19:15", u"智慧树"}, {0, u"20:15", u"智慧树"}},
     Result::Moves,
     u"CCTV-1 0 19:15 智慧树"},
    {"NearerOfTwo", {{0, u"19:15", u"智慧树"}, {0, u"20:00", u"智慧树"}}, Result::Moves, u"CCTV-1 0 20:00 智慧树"},
    // The row at the old time is another programme now: its mark goes with the booking.
    {"OtherProgrammeAtTheOldTime",
     {{0, u"19:45", u"新闻联播"}, {0, u"19:55", u"智慧树"}},
     Result::Moves,
     u"CCTV-1 0 19:55 智慧树"},
    // No row of that title: the file keeps the booking at its time, where the row now is.
    {"TitleChanged", {{0, u"19:45", u"智慧树（重播）"}}, Result::Lost, u"CCTV-1 0 19:45 智慧树（重播）"},
    {"ChannelEmptied", {{0, u"19:45", u"智慧树", u"CCTV-2"}}, Result::Lost, nullptr},
    {"OnlyOnAnotherDay", {{1, u"19:45", u"智慧树"}}, Result::Lost, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Table, FollowTable, ::testing::ValuesIn(followCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BookingFollowerTest, ProgrammesThatSwappedTimesKeepBothBookings) {
    ChannelCatalog old;
    fill(old, {{0, u"19:00", u"新闻联播"}, {0, u"19:30", u"焦点访谈"}, {0, u"20:00", u"天气预报"}});
    book(old, 0, u"19:00"_s);
    book(old, 0, u"19:30"_s);
    const BookingFollower held = holdAndSave(old);

    ChannelCatalog fresh;
    load(fresh, {{0, u"19:00", u"焦点访谈"}, {0, u"19:30", u"新闻联播"}, {0, u"20:00", u"天气预报"}});
    const BookingFollower::Outcome outcome = held.follow(fresh, weekKey);
    EXPECT_EQ(outcome.moved.size(), 2U);
    EXPECT_TRUE(outcome.lost.empty());
    EXPECT_EQ(bookedRows(fresh), (QStringList{u"CCTV-1 0 19:00 焦点访谈"_s, u"CCTV-1 0 19:30 新闻联播"_s}));
}

// Rule bookings are the rules' to make again; only single bookings are held. Rows of another
// week than the held one are left alone.
TEST_F(BookingFollowerTest, HoldsOnlySingleBookingsAndFollowsOnlyIntoTheirWeek) {
    ChannelCatalog old;
    fill(old, {{0, u"19:00", u"新闻联播"}, {0, u"19:45", u"智慧树"}});
    book(old, 0, u"19:45"_s);
    ProgramEntry* byRule = BookingsFile::rowOf(*old.findChannel(u"CCTV-1"), 0, u"19:00");
    byRule->booked = 1;
    byRule->bookedByRule = 1;
    const BookingFollower held = holdAndSave(old);
    ASSERT_EQ(held.held().size(), 1U);
    EXPECT_EQ(held.held().front().place, (BookingsFile::StoredBooking{u"CCTV-1"_s, 0, u"19:45"_s}));

    ChannelCatalog nextWeek;
    fill(nextWeek, {{0, u"19:50", u"智慧树"}});
    const BookingFollower::Outcome outcome = held.follow(nextWeek, u"2011-4-18"_s);
    EXPECT_TRUE(outcome.moved.empty());
    EXPECT_TRUE(outcome.lost.empty());
    EXPECT_TRUE(bookedRows(nextWeek).isEmpty());
}

} // namespace
