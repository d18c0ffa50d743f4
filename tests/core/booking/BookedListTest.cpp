/*
 * Drives a BookedList over a real channel catalog and a clock set by hand, and checks the rows it
 * holds, the booking flags it leaves on the listing's entries and the calls it makes to its view.
 * Tests put entries into the catalog with addRow, set their flags, then rebuild, refresh, purge or
 * clear the list and read it back as text through snapshot(). A recording view takes part
 * throughout, so the list and its display can be compared row by row. One group of tests works out
 * the expected result with a plain loop over catalog and rules and compares the list's own rebuild
 * with it.
 */
#include "core/booking/BookedList.h"

#include "BookingFixture.h"

#include "core/schedule/ChannelList.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace qarlin;
using qarlin::test::addRow;
using qarlin::test::ManualClock;
using namespace Qt::StringLiterals;

namespace {

// A view that keeps what it was told, as a list control would.
class MirrorView final : public BookedListView {
public:
    // Logged, so a test can tell a full reset from the removal of single rows.
    void resetRows() override {
        items.clear();
        log.push_back(u"reset"_s);
    }
    // Keeps the address and not a copy, so each row must stay where it is in memory for as long as
    // the view shows it. Appending is not logged, which is why an empty log can still mean that
    // rows were added.
    void appendRow(const BookedProgram& row) override { items.push_back(&row); }
    // The index counts in the view as it stands at this call, after earlier removals. A failed
    // ASSERT returns from this method, so a bad index is reported without erasing out of range.
    void removeRowAt(int index) override {
        ASSERT_GE(index, 0);
        ASSERT_LT(index, static_cast<int>(items.size()));
        items.erase(items.begin() + index);
        log.push_back(u"remove " + QString::number(index));
    }
    // Only the last value is kept. It starts as true, so a list that turns redrawing off and
    // forgets to turn it on again is caught by expectViewMirrorsList.
    void setRedraw(bool on) override { redraw = on; }
    void setCountText(const QString& text) override { countText = text; }

    std::vector<const BookedProgram*> items;
    QStringList log;
    QString countText;
    bool redraw = true;
};

// One line per row: kind, channel, day and time, title.
QStringList describe(const BookedList& list) {
    // Reads through snapshot() and not the view, so the text shows what the list holds even if the
    // view was told something else. Ids and end times are left out.
    QStringList lines;
    for (const BookedProgram& row : list.snapshot())
        lines << (row.bookedByRule ? u"rule "_s : u"user "_s) + row.channelLabel + u' ' + row.timeText + u' ' +
                     row.title;
    return lines;
}

// Member order matters here: the channel references are bound out of the catalog, and the list is
// built from catalog and clock, so those come first. The view also stands before the list and is
// therefore destroyed after it.
class BookedListTest : public ::testing::Test {
protected:
    BookedListTest() { list.setView(&view); }

    // Every item of the view is the row at the same place in the list.
    void expectViewMirrorsList() {
        // Compares addresses, not texts: a row that was remade with equal content but not passed
        // on to the view would fail.
        list.withRows([&](const BookedRows& rows) {
            // ASSERT leaves only the lambda, which keeps the loop from indexing past the shorter
            // side. The redraw check below still runs.
            ASSERT_EQ(view.items.size(), rows.size());
            for (std::size_t i = 0; i < rows.size(); ++i)
                EXPECT_EQ(view.items[i], rows[i]) << "item " << i;
        });
        EXPECT_TRUE(view.redraw);
    }

    // Listings are given as a weekday number and a time in this clock's week, so day 2 at 19:00 is
    // 2011-04-13 19:00 and day 0 has already passed.
    ManualClock clock{"Asia/Shanghai", u"2011-04-13 12:00"_s}; // Wednesday noon
    ChannelCatalog catalog;
    Channel& cctv1 = *catalog.findChannel(u"CCTV-1");
    Channel& cctv2 = *catalog.findChannel(u"CCTV-2");
    Channel& cctv10 = *catalog.findChannel(u"CCTV-10");
    MirrorView view;
    BookedList list{catalog, clock};
};

// The flags of one entry before and after a rebuild, with the rows it gets.
struct FlagCase {
    const char* name;
    int day; // Wednesday (2) at 19:00 is in the future, Monday (0) in the past
    // The flags as a stored week would hold them: booked 1 with bookedByRule 0 is a booking by
    // hand, 1 and 1 is one made by a rule.
    int booked;
    int bookedByRule;
    int use;
    const char16_t* program; // of the one rule
    int expectBooked;
    int expectByRule;
    const char16_t* expectRow;       // "rule", "user" or nullptr
    // Last and with a default, so that the table names a time only where it matters, in the case
    // of an entry that starts exactly now.
    const char16_t* time = u"19:00"; // 12:00 on Wednesday is the clock's now
};

// GoogleTest finds this by argument lookup and prints the case's name in messages; without it a
// struct is shown as raw bytes.
void PrintTo(const FlagCase& c, std::ostream* os) {
    *os << c.name;
}

class RulePassFlags : public BookedListTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(RulePassFlags, SetsAndReleasesFlagsAsTheTableSays) {
    const FlagCase& row = GetParam();
    // The handle points at the entry inside the listing, so the flags set here are what the
    // rebuild reads, and the checks below see what it wrote back.
    const EntryPtr entry = addRow(cctv1, row.day, QString::fromUtf16(row.time), u"新闻联播"_s, clock);
    entry->booked = row.booked;
    entry->bookedByRule = row.bookedByRule;

    // A rule is name, title piece, from, to, channel, use. With the window and the channel left
    // empty, only the title piece, the use flag and the entry's start decide the outcome.
    list.rebuildBookedList({{u"预订1"_s, QString::fromUtf16(row.program), {}, {}, {}, row.use}});

    EXPECT_EQ(entry->booked, row.expectBooked);
    EXPECT_EQ(entry->bookedByRule, row.expectByRule);
    const BookedSnapshot rows = list.snapshot();
    if (row.expectRow) {
        ASSERT_EQ(rows.size(), 1u);
        // The row's own bookedByRule must agree with the kind the table names, so both sides are
        // reduced to "is a rule row" and compared.
        EXPECT_EQ(rows[0].bookedByRule != 0, QStringView(row.expectRow) == u"rule");
        EXPECT_EQ(view.countText, u"(共1个节目)"_s);
    } else {
        EXPECT_TRUE(rows.empty());
        EXPECT_EQ(view.countText, u"(共0个节目)"_s);
    }
    expectViewMirrorsList();
}

// clang-format off
const FlagCase flagCases[] = {
    // name                              day bk rule use program  -> bk rule row
    {"FreeEntryMatchedBecomesRuleBooking", 2, 0, 0,  1, u"新闻",    1, 1, u"rule"},
    {"HandBookingMatchedBecomesRuleRow",   2, 1, 0,  1, u"新闻",    1, 1, u"rule"},
    {"RuleBookingNoLongerMatchedReleased", 2, 1, 1,  1, u"体育",    0, 0, nullptr},
    {"HandBookingUnmatchedStaysUserRow",   2, 1, 0,  1, u"体育",    1, 0, u"user"},
    {"SwitchedOffRuleBooksNothing",        2, 0, 0,  0, u"新闻",    0, 0, nullptr},
    {"SwitchedOffRuleReleasesItsBookings", 2, 1, 1,  0, u"新闻",    0, 0, nullptr},
    {"EmptyProgramBooksNothing",           2, 0, 0,  1, u"",        0, 0, nullptr},
    {"StartedEntryNeverRuleBooked",        0, 0, 0,  1, u"新闻",    0, 0, nullptr},
    {"StartedRuleBookingReleased",         0, 1, 1,  1, u"新闻",    0, 0, nullptr},
    {"EntryStartingNowNeverRuleBooked",    2, 0, 0,  1, u"新闻",    0, 0, nullptr, u"12:00"},
    {"StartedHandBookingKeptWithoutRow",   0, 1, 0,  1, u"体育",    1, 0, nullptr},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, RulePassFlags, ::testing::ValuesIn(flagCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Entries are added out of order on purpose: the order of the rows has to come from the catalog,
// the day and the time. User rows follow channel order before day, so CCTV-1 on Saturday precedes
// CCTV-2 on Thursday.
TEST_F(BookedListTest, RuleRowsComeFirstInCatalogAndRuleOrderThenUserRows) {
    addRow(cctv2, 3, u"08:00"_s, u"朝闻天下"_s, clock)->booked = 1;
    addRow(cctv1, 4, u"19:00"_s, u"新闻联播"_s, clock);
    addRow(cctv1, 2, u"20:00"_s, u"晚间新闻"_s, clock);
    addRow(cctv1, 5, u"09:00"_s, u"动画"_s, clock)->booked = 1;
    addRow(cctv10, 2, u"22:00"_s, u"新闻调查"_s, clock);

    // Both rules match the two news entries of CCTV-1, and an entry gets one row per matching
    // rule: 2 x 2 rows there, 1 on CCTV-10 from the first rule alone, and 2 booked by hand make 7.
    const RuleList rules{{u"全部"_s, u"新闻"_s, {}, {}, {}, 1}, {u"一套"_s, u"新闻"_s, {}, {}, u"CCTV-1"_s, 1}};
    list.rebuildBookedList(rules);

    EXPECT_EQ(describe(list), (QStringList{
                                  u"rule CCTV-1 周三 20:00 晚间新闻"_s,
                                  u"rule CCTV-1 周三 20:00 晚间新闻"_s,
                                  u"rule CCTV-1 周五 19:00 新闻联播"_s,
                                  u"rule CCTV-1 周五 19:00 新闻联播"_s,
                                  u"rule CCTV-10 周三 22:00 新闻调查"_s,
                                  u"user CCTV-1 周六 09:00 动画"_s,
                                  u"user CCTV-2 周四 08:00 朝闻天下"_s,
                              }));
    EXPECT_EQ(view.countText, u"(共7个节目)"_s);
    expectViewMirrorsList();

    // Rows are copies: a reload that drops the listing's rows leaves them whole.
    const BookedSnapshot rows = list.snapshot();
    // Drops every entry of the channel. Row 2 is the Friday news, and both the snapshot taken
    // before and one taken after must still have its title.
    cctv1.days = {};
    EXPECT_EQ(rows[2].title, u"新闻联播"_s);
    EXPECT_EQ(list.snapshot()[2].title, u"新闻联播"_s);
}

// The favourites are named with the user's channel first, yet the rows come out in catalog order.
// CCTV-2 has a matching title too and shows that an unmarked channel is passed over.
TEST(BookedListChannels, FavouritesRuleBooksTheFavouritesAndUserChannelsComeAfterTheCatalog) {
    ManualClock clock{"Asia/Shanghai", u"2011-04-13 12:00"_s};
    ChannelCatalog catalog(std::vector<UserChannel>{{1, u"东方卫视"_s}});
    BookedList list{catalog, clock};
    Channel& dragon = *catalog.findChannel(u"东方卫视");
    Channel& cctv1 = *catalog.findChannel(u"CCTV-1");
    Channel& cctv2 = *catalog.findChannel(u"CCTV-2");
    addRow(dragon, 2, u"19:00"_s, u"东方新闻"_s, clock);
    addRow(cctv2, 2, u"19:00"_s, u"经济新闻"_s, clock);
    addRow(cctv1, 2, u"19:00"_s, u"新闻联播"_s, clock);
    ChannelList channels(catalog, {u"东方卫视"_s, u"CCTV-1"_s});

    const RuleList rules{{u"收藏"_s, u"新闻"_s, {}, {}, u"[收藏频道]"_s, 1}};
    list.rebuildBookedList(rules);
    EXPECT_EQ(describe(list),
              (QStringList{u"rule CCTV-1 周三 19:00 新闻联播"_s, u"rule 东方卫视 周三 19:00 东方新闻"_s}));

    // The rule follows the marks; a rule of every channel walks the user's channel last.
    channels.setFavourite(cctv1, false);
    // The list was built from catalog and clock and is never handed `channels`, and the rules are
    // unchanged, so only the changed mark can alter the result. It takes a rebuild for the rows to
    // follow it.
    list.rebuildBookedList(rules);
    EXPECT_EQ(describe(list), QStringList{u"rule 东方卫视 周三 19:00 东方新闻"_s});
    list.rebuildBookedList({{u"全部"_s, u"新闻"_s, {}, {}, {}, 1}});
    EXPECT_EQ(describe(list), (QStringList{u"rule CCTV-1 周三 19:00 新闻联播"_s, u"rule CCTV-2 周三 19:00 经济新闻"_s,
                                           u"rule 东方卫视 周三 19:00 东方新闻"_s}));
}

// A rule that matches an entry booked by hand sets bookedByRule to 1, and nothing on the entry
// records that the user had booked it first. The next rebuild without a match therefore releases
// it like any other rule booking.
TEST_F(BookedListTest, HandBookingTakenOverByARuleIsGoneWhenTheRuleIs) {
    const EntryPtr entry = addRow(cctv1, 3, u"19:00"_s, u"新闻联播"_s, clock);
    entry->booked = 1;
    list.rebuildBookedList({{u"预订1"_s, u"新闻"_s, {}, {}, {}, 1}});
    EXPECT_EQ(describe(list), QStringList{u"rule CCTV-1 周四 19:00 新闻联播"_s});

    // An empty rule list is still a full pass: it must release old rule bookings and not return
    // early.
    list.rebuildBookedList({});
    EXPECT_EQ(entry->booked, 0);
    EXPECT_EQ(entry->bookedByRule, 0);
    EXPECT_TRUE(list.snapshot().empty());
    EXPECT_EQ(view.countText, u"(共0个节目)"_s);
}

TEST_F(BookedListTest, RefreshReplacesOnlyTheUserRows) {
    addRow(cctv1, 3, u"19:00"_s, u"新闻联播"_s, clock);
    const EntryPtr early = addRow(cctv1, 2, u"13:00"_s, u"午间"_s, clock);
    const EntryPtr late = addRow(cctv2, 6, u"21:00"_s, u"电影"_s, clock);
    early->booked = 1;
    list.rebuildBookedList({{u"预订1"_s, u"新闻"_s, {}, {}, {}, 1}});
    // Ids are never reused, so finding this one again after the refresh proves that the rule row
    // was kept and not made anew.
    const std::uint64_t ruleRowId = list.snapshot()[0].id;
    ASSERT_EQ(view.countText, u"(共2个节目)"_s);

    early->booked = 0;
    late->booked = 1;
    // The list does not watch the flags. Changing `booked` on an entry shows up in the user rows
    // only after a refresh or a rebuild.
    list.refreshUserRows();

    EXPECT_EQ(describe(list), (QStringList{u"rule CCTV-1 周四 19:00 新闻联播"_s, u"user CCTV-2 周日 21:00 电影"_s}));
    EXPECT_EQ(list.snapshot()[0].id, ruleRowId);
    // The rule row sits at 0, so the old user row goes from place 1. The new one is appended
    // without a log line, which leaves the removal as the last entry.
    EXPECT_EQ(view.log.last(), u"remove 1"_s);
    EXPECT_EQ(view.countText, u"(共2个节目)"_s); // left for the next rebuild
    expectViewMirrorsList();
}

TEST_F(BookedListTest, RefreshOfAListWithoutUserRowsOnlyAppends) {
    addRow(cctv1, 3, u"19:00"_s, u"新闻联播"_s, clock);
    list.rebuildBookedList({{u"预订1"_s, u"新闻"_s, {}, {}, {}, 1}});
    addRow(cctv1, 3, u"20:00"_s, u"焦点"_s, clock)->booked = 1;
    // The rebuild has written to the log, so it is emptied here to leave only what the refresh
    // does.
    view.log.clear();

    list.refreshUserRows();

    EXPECT_EQ(describe(list), (QStringList{u"rule CCTV-1 周四 19:00 新闻联播"_s, u"user CCTV-1 周四 20:00 焦点"_s}));
    // No reset and no removal: with no user rows to replace, the view hears of the new row alone.
    EXPECT_TRUE(view.log.isEmpty());
    expectViewMirrorsList();
}

// Every row, by rule or by hand, made by a rebuild or a refresh, knows when its programme leaves
// the air: when the channel's next row starts, on whichever day; the week's last row does not.
TEST_F(BookedListTest, RowsKnowWhenTheirProgrammeEnds) {
    addRow(cctv1, 2, u"19:00"_s, u"新闻联播"_s, clock)->booked = 1;
    addRow(cctv1, 2, u"19:30"_s, u"焦点访谈"_s, clock);
    addRow(cctv1, 2, u"23:30"_s, u"晚间新闻"_s, clock)->booked = 1;
    addRow(cctv1, 3, u"06:00"_s, u"朝闻天下"_s, clock);
    addRow(cctv2, 4, u"20:00"_s, u"对话"_s, clock)->booked = 1;
    // An `until` of 0 stands for an end that is not known and is shown as "-"; other values are
    // seconds since the epoch, read in the clock's zone.
    const auto ends = [&] {
        QStringList lines;
        for (const BookedProgram& row : list.snapshot())
            lines << row.title + u' ' +
                         (row.until == 0
                              ? u"-"_s
                              : QDateTime::fromSecsSinceEpoch(row.until, clock.timeZone()).toString(u"MM-dd HH:mm"_s));
        return lines;
    };
    // The rule row comes first. The 23:30 programme ends at 06:00 the next day, so the search for
    // the next row crosses midnight, while the only row of CCTV-2 has no successor and stays
    // without an end.
    const QStringList expected{u"焦点访谈 04-13 23:30"_s, u"新闻联播 04-13 19:30"_s, u"晚间新闻 04-14 06:00"_s,
                               u"对话 -"_s};
    list.rebuildBookedList({{u"访谈"_s, u"访谈"_s, {}, {}, {}, 1}});
    EXPECT_EQ(ends(), expected);
    // The refresh makes the user rows again, so their end times have to be worked out on this path
    // as well.
    list.refreshUserRows();
    EXPECT_EQ(ends(), expected);
}

TEST_F(BookedListTest, PurgeRemovesRowsThatStartedAndKeepsTheOthersInOrder) {
    // Rule rows at 13:00, 14:00 (Wednesday) and user rows at 13:30, 15:00, interleaving in time.
    addRow(cctv1, 2, u"13:00"_s, u"新闻30分"_s, clock);
    addRow(cctv1, 2, u"14:00"_s, u"新闻直播间"_s, clock);
    addRow(cctv2, 2, u"13:30"_s, u"纪录片"_s, clock)->booked = 1;
    addRow(cctv2, 2, u"15:00"_s, u"体育"_s, clock)->booked = 1;
    list.rebuildBookedList({{u"预订1"_s, u"新闻"_s, {}, {}, {}, 1}});
    ASSERT_EQ(list.count(), 4);

    // The rows stand as 13:00, 14:00, 13:30, 15:00, so the two to be purged are not neighbours and
    // a cut at one place would not do.
    clock.setLocal(u"2011-04-13 14:00"_s); // 13:00 and 13:30 have started; 14:00 starts now and stays
    view.log.clear();
    list.purgePastRows();

    EXPECT_EQ(describe(list), (QStringList{u"rule CCTV-1 周三 14:00 新闻直播间"_s, u"user CCTV-2 周三 15:00 体育"_s}));
    // Places shift as rows go: removing 0 leaves 14:00, 13:30, 15:00, and the 13:30 row is by then
    // at 1, not at its old place 2.
    EXPECT_EQ(view.log, (QStringList{u"remove 0"_s, u"remove 1"_s}));
    expectViewMirrorsList();
}

// Each round leaves one rule row on CCTV-2 and one user row on CCTV-1, so three rounds see 6 rows.
// All ids must differ although the programmes are the same, and 0 is not given to a row.
TEST_F(BookedListTest, EveryRowEverMadeHasItsOwnId) {
    addRow(cctv1, 3, u"19:00"_s, u"新闻联播"_s, clock)->booked = 1;
    addRow(cctv2, 3, u"19:00"_s, u"新闻联播"_s, clock);
    const RuleList rules{{u"预订1"_s, u"新闻"_s, {}, {}, u"CCTV-2"_s, 1}};
    std::set<std::uint64_t> ids;
    int made = 0;
    for (int round = 0; round < 3; ++round) {
        list.rebuildBookedList(rules);
        list.refreshUserRows();
        for (const BookedProgram& row : list.snapshot()) {
            ids.insert(row.id);
            ++made;
        }
    }
    EXPECT_EQ(made, 6);
    EXPECT_EQ(static_cast<int>(ids.size()), made);
    EXPECT_EQ(ids.count(0), 0u);
}

TEST_F(BookedListTest, ClearEmptiesListAndView) {
    addRow(cctv1, 3, u"19:00"_s, u"新闻联播"_s, clock)->booked = 1;
    // With no rules the entry booked by hand still gets its row, so there is something to clear.
    list.rebuildBookedList({});
    ASSERT_EQ(view.items.size(), 1u);
    list.clearBookedList();
    EXPECT_EQ(list.count(), 0);
    expectViewMirrorsList();
}

// The rows a list holds view texts of the list's own: the listing they came from can go and the
// channel can be renamed (ASan sees a row that still pointed into either).
TEST_F(BookedListTest, RowsKeepTheirTextsWhenTheListingGoes) {
    addRow(cctv1, 3, u"19:00"_s, u"新闻联播"_s, clock);
    addRow(cctv2, 3, u"20:00"_s, u"电影"_s, clock)->booked = 1;
    list.rebuildBookedList({{u"预订1"_s, u"新闻"_s, {}, {}, {}, 1}});

    // Only the entries and the names go; the list is not told, so what describe() prints
    // afterwards can come only from the rows themselves.
    for (Channel* channel : {&cctv1, &cctv2})
        for (DayList& day : channel->days)
            day.clear();
    cctv1.displayName = u"改名"_s;
    cctv2.displayName = u"改名"_s;

    EXPECT_EQ(describe(list), (QStringList{u"rule CCTV-1 周四 19:00 新闻联播"_s, u"user CCTV-2 周四 20:00 电影"_s}));
}

// More rows than one block holds: rows a view was given stay at their places and keep their texts
// while others are purged and the user rows replaced, and a snapshot keeps its texts through a
// rebuild and a clear.
TEST_F(BookedListTest, HeldRowsStayWholeThroughPurgeRefreshAndRebuild) {
    addRow(cctv1, 2, u"13:00"_s, u"新闻30分"_s, clock);
    addRow(cctv1, 2, u"19:00"_s, u"新闻联播"_s, clock);
    addRow(cctv2, 3, u"20:00"_s, u"电影"_s, clock)->booked = 1;
    // 1500 equal rules give 1500 rows for each matching entry: places 0 to 1499 hold the 13:00
    // programme, 1500 to 2999 the 19:00 one, and the film booked by hand is row 3000.
    const RuleList rules(1500, {u"预订1"_s, u"新闻"_s, {}, {}, {}, 1});
    list.rebuildBookedList(rules);
    ASSERT_EQ(list.count(), 3001);
    // Copies the addresses the view was given, to find out later whether the rows themselves have
    // moved.
    const std::vector<const BookedProgram*> evening(view.items.begin() + 1500, view.items.begin() + 3000);

    clock.setLocal(u"2011-04-13 14:00"_s);
    list.purgePastRows();
    addRow(cctv2, 4, u"21:00"_s, u"体育"_s, clock)->booked = 1;
    // The purge took the 1500 rows of 13:00 and left 1501. The refresh replaces the one user row
    // by two, which makes 1502.
    list.refreshUserRows();

    ASSERT_EQ(list.count(), 1502);
    expectViewMirrorsList();
    // The evening rows are now the first in the view, at the same addresses as before. Reading
    // them through those old pointers below would fail if their storage had been moved or freed.
    EXPECT_TRUE(std::equal(evening.begin(), evening.end(), view.items.begin()));
    for (const BookedProgram* row : evening) {
        EXPECT_EQ(row->channelLabel, u"CCTV-1"_s);
        EXPECT_EQ(row->timeText, u"周三 19:00"_s);
        EXPECT_EQ(row->title, u"新闻联播"_s);
    }
    const BookedSnapshot before = list.snapshot();
    EXPECT_EQ(before[1500].title, u"电影"_s);
    EXPECT_EQ(before[1501].timeText, u"周五 21:00"_s);

    list.rebuildBookedList({});
    list.clearBookedList();
    // Fills the list again after the clear, so that storage wrongly taken back from the snapshot
    // would have a chance to be overwritten before it is read.
    list.rebuildBookedList({{u"预订1"_s, u"新闻"_s, {}, {}, {}, 1}});

    ASSERT_EQ(before.size(), 1502u);
    EXPECT_EQ(before[0].title, u"新闻联播"_s);
    EXPECT_EQ(before[1499].timeText, u"周三 19:00"_s);
    EXPECT_EQ(before[1500].title, u"电影"_s);
    EXPECT_EQ(before[1501].channelLabel, u"CCTV-2"_s);
    EXPECT_EQ(before[1501].title, u"体育"_s);
}

// The rebuild against the plain reading of the rules: every row in catalog order, every active
// rule in list order, matchRule on each. Rows repeat titles across channels and days (what the
// rebuild's per-title index exploits) and carry every mix of flags a stored week can hold.
struct RuleShape {
    const char* name;
    RuleList rules;
};

void PrintTo(const RuleShape& shape, std::ostream* os) {
    *os << shape.name;
}

// plainRebuild is the reference: slow, but easy to check against the rules. It calls the real
// matchRule, so these tests cover the walk, the order and the flags, not how a title or a time
// window is matched.
class RebuildEqualsPlainMatching : public BookedListTest, public ::testing::WithParamInterface<RuleShape> {
protected:
    // The rows include a started entry with a rule booking, one starting exactly at noon, times on
    // both sides of midnight, and one with byRule set but booked clear, which a rebuild must tidy
    // to 0 and 0.
    RebuildEqualsPlainMatching() {
        const struct {
            Channel& channel;
            int day;
            const char16_t* time;
            const char16_t* title;
            int booked;
            int byRule;
        } rows[] = {
            {cctv1, 0, u"19:00", u"新闻联播", 1, 1},  {cctv1, 2, u"00:30", u"午夜剧场", 0, 0},
            {cctv1, 2, u"12:00", u"新闻30分", 0, 0},  {cctv1, 2, u"19:00", u"新闻联播", 1, 1},
            {cctv1, 2, u"23:30", u"午夜剧场", 0, 0},  {cctv1, 3, u"00:15", u"午夜剧场", 1, 0},
            {cctv1, 3, u"19:00", u"新闻联播", 0, 0},  {cctv1, 4, u"19:00:00", u"新闻联播", 0, 0},
            {cctv2, 2, u"19:00", u"新闻联播", 1, 0},  {cctv2, 3, u"08:00", u"朝闻天下", 1, 0},
            {cctv2, 3, u"23:59", u"剧场", 0, 0},      {cctv2, 5, u"19:00", u"新闻联播", 0, 1},
            {cctv10, 1, u"19:00", u"新闻调查", 1, 0}, {cctv10, 4, u"22:00", u"新闻调查", 0, 0},
            {cctv10, 6, u"00:00", u"午夜剧场", 0, 0}, {cctv10, 6, u"12:00", u"节目预告", 0, 0},
        };
        for (const auto& row : rows) {
            const EntryPtr entry =
                addRow(row.channel, row.day, QString::fromUtf16(row.time), QString::fromUtf16(row.title), clock);
            entry->booked = row.booked;
            entry->bookedByRule = row.byRule;
        }
    }

    struct Expected {
        // Row lines have the form of describe(), flag lines that of flags(). A change of wording
        // in one of those has to be made in plainRebuild too.
        QStringList rows;
        QStringList flags;
    };

    // What a rebuild with `rules` leaves, read from the rules one by one.
    Expected plainRebuild(const RuleList& rules) const {
        // Read once, so that every entry is judged against the same moment. The test is strict: an
        // entry starting now counts as started.
        const std::int64_t now = clock.nowSecs();
        Expected expected;
        // Collected apart because rule rows of all channels come before the first user row; they
        // are appended after the walk.
        QStringList userRows;
        catalog.forEachChannel([&](const Channel& channel) {
            for (int day = 0; day < daysPerWeek; ++day)
                for (const DayRow& entry : channel.days[static_cast<std::size_t>(day)]) {
                    const QString where =
                        channel.displayName + u' ' + bookedDayName(day) + u' ' + entry->timeText + u' ' + entry->title;
                    int matches = 0;
                    // No break after a match, as each matching rule adds a row. SameRuleTwice thus
                    // expects two equal rows for an entry.
                    for (const BookingRule& rule : rules)
                        if (entry->start > now && rule.use != 0 && !rule.program.isEmpty() &&
                            matchRule(rule, *entry, channel.displayName)) {
                            expected.rows << u"rule "_s + where;
                            ++matches;
                        }
                    // Works on copies, so the listing keeps its flags for the real rebuild that
                    // follows.
                    int booked = entry->booked;
                    int byRule = entry->bookedByRule;
                    // A match sets both flags, whoever booked the entry. Without one, only a rule
                    // booking is released: 1 and 1 becomes 0 and 0, while 1 and 0, a booking by
                    // hand, stays.
                    if (matches > 0)
                        booked = byRule = 1;
                    else if (byRule == 1)
                        booked = byRule = 0;
                    // Uses the flags after the step above, so an entry taken over by a rule is not
                    // listed a second time as a user row. Started entries keep their booking but
                    // get no row.
                    if (entry->start > now && (booked & 1) != 0 && byRule == 0)
                        userRows << u"user "_s + where;
                    expected.flags << where + u' ' + QString::number(booked) + QString::number(byRule);
                }
        });
        expected.rows << userRows;
        return expected;
    }

    // Walks the catalog in the same order as plainRebuild, since the two lists are compared line
    // by line. The last two digits are booked and bookedByRule, as in "10" for a booking by hand.
    QStringList flags() const {
        QStringList lines;
        catalog.forEachChannel([&](const Channel& channel) {
            for (int day = 0; day < daysPerWeek; ++day)
                for (const DayRow& entry : channel.days[static_cast<std::size_t>(day)])
                    lines << channel.displayName + u' ' + bookedDayName(day) + u' ' + entry->timeText + u' ' +
                                 entry->title + u' ' + QString::number(entry->booked) +
                                 QString::number(entry->bookedByRule);
        });
        return lines;
    }
};

TEST_P(RebuildEqualsPlainMatching, RowsAndFlags) {
    const RuleList& rules = GetParam().rules;
    // Must come before the rebuild: the expectation is worked out from the flags as stored, and
    // the rebuild overwrites them.
    const Expected expected = plainRebuild(rules);
    list.rebuildBookedList(rules);
    EXPECT_EQ(describe(list), expected.rows);
    EXPECT_EQ(flags(), expected.flags);
    expectViewMirrorsList();
}

TEST_P(RebuildEqualsPlainMatching, MarksAloneSetTheSameFlagsAndLeaveTheRows) {
    const RuleList& rules = GetParam().rules;
    const Expected expected = plainRebuild(rules);
    // The list has not been rebuilt in this test, so a count of 0 below means that marking the
    // entries made no rows of its own.
    list.applyRuleMarks(rules);
    EXPECT_EQ(flags(), expected.flags);
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(view.items.empty());
}

// Arguments run from the most to the least often given, so a shape that only sets the channel or
// the use flag has to pass empty strings for the window before it.
BookingRule rule(const char16_t* program, const char16_t* from = u"", const char16_t* to = u"",
                 const char16_t* channel = u"", int use = 1) {
    return {u"预订"_s,
            QString::fromUtf16(program),
            QString::fromUtf16(from),
            QString::fromUtf16(to),
            QString::fromUtf16(channel),
            use};
}

// clang-format off
const RuleShape ruleShapes[] = {
    {"NoRules",                 {}},
    {"OneRuleEveryChannel",     {rule(u"新闻")}},
    {"EmptyTitlePiece",         {rule(u"")}},
    {"SwitchedOff",             {rule(u"新闻", u"", u"", u"", 0)}},
    {"BoundToAChannel",         {rule(u"新闻", u"", u"", u"CCTV-1")}},
    {"ChannelPrefixIsNoChannel",{rule(u"新闻", u"", u"", u"CCTV-")}},
    {"WindowAcrossMidnight",    {rule(u"剧场", u"23:00", u"00:30")}},
    {"TwoWindowsEitherSideOfMidnight", {rule(u"剧场", u"00:00", u"00:30"), rule(u"剧场", u"23:30", u"23:59")}},
    {"EqualEndsWholeDay",       {rule(u"剧场", u"12:00", u"12:00")}},
    {"WindowComparedAsText",    {rule(u"新闻联播", u"19:00", u"19:00:00")}},
    {"OverlappingRules",        {rule(u"新闻"), rule(u"新闻联播"), rule(u"新闻", u"", u"", u"CCTV-10")}},
    {"SameRuleTwice",           {rule(u"新闻"), rule(u"新闻")}},
    {"MixedActiveAndInactive",  {rule(u"联播", u"", u"", u"CCTV-2"), rule(u""), rule(u"天下", u"", u"", u"", 0),
                                 rule(u"预告")}},
    {"MatchesNothing",          {rule(u"没有的节目")}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(RuleShapes, RebuildEqualsPlainMatching, ::testing::ValuesIn(ruleShapes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BookedDayName, NamesTheSevenDays) {
    QStringList names;
    // Runs one step past each end, from -1 to 7: a day outside 0 to 6 gives an empty name and does
    // not wrap round to the other end of the week.
    for (int day = -1; day <= 7; ++day)
        names << bookedDayName(day);
    EXPECT_EQ(names, (QStringList{QString(), u"周一"_s, u"周二"_s, u"周三"_s, u"周四"_s, u"周五"_s, u"周六"_s,
                                  u"周日"_s, QString()}));
}

} // namespace
