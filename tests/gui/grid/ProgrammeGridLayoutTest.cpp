/*
 * Checks how a day's rows become lines of cells: where a cell ends, how it is clipped to the day's
 * midnights, which cell an instant falls on, and how times map to pixels and back. The fixture
 * fills a GridWeek anew for each test, and day() lays out one day of it from midnight to midnight.
 * The tests compare that layout with expected titles, indexes and rectangles, written for 96 dpi
 * and scaled by px(). The suite runs at 96 and at 192 dpi.
 */
#include "gui/grid/ProgrammeGridLayout.h"

#include "GridWeek.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Qt::StringLiterals;
using namespace qarlin;
using namespace qarlin::gui;
using namespace qarlin::test;

namespace {

constexpr int tuesday = 1;
constexpr int wednesday = 2;
constexpr int thursday = 3;
constexpr int friday = 4;

// CCTV-1: Tuesday's evening runs past midnight, two rows share Wednesday 12:00, Wednesday's last
// programme runs into Thursday, whose one row is the channel's last. CCTV-2: one untimed row and
// one programme at 19:45. CCTV-3: nothing.
class GridLayout : public testing::TestWithParam<int> {
protected:
    GridLayout() {
        week.add(0, tuesday, u"22:00"_s, u"晚间新闻"_s);
        week.add(0, tuesday, u"23:30"_s, u"夜间剧场"_s);
        week.add(0, tuesday, u"01:00"_s, u"重播"_s, true);
        week.add(0, wednesday, u"06:00"_s, u"早间新闻"_s);
        week.add(0, wednesday, u"09:00"_s, u"上午剧场"_s);
        week.add(0, wednesday, u"12:00"_s, u"新闻30分"_s);
        week.add(0, wednesday, u"12:00"_s, u"午间新闻"_s);
        week.add(0, wednesday, u"13:00"_s, u"电视剧"_s);
        week.add(0, wednesday, u"22:30"_s, u"晚间剧场"_s);
        week.add(0, thursday, u"07:00"_s, u"朝闻天下"_s);
        // Pushed into the day directly, since add() would give the row an instant and this one
        // must have none.
        week.channel(1).days[wednesday].push_back(makeEntry(u"以上节目如有变动"_s, u""_s));
        week.add(1, wednesday, u"19:45"_s, u"足球"_s);
    }

    // The end is the start of the following day, so neighbouring days meet without a gap. The zone
    // is the clock's, the same that add() used for the rows.
    ProgrammeGridLayout day(int dayIndex) const {
        const QTimeZone zone = week.clock.timeZone();
        const QDate monday(2011, 4, 11);
        return ProgrammeGridLayout(week.catalog, ProgrammeGridLayout::dayStart(monday, dayIndex, zone),
                                   ProgrammeGridLayout::dayStart(monday, dayIndex + 1, zone),
                                   GridMetrics::at(ScreenScale(GetParam(), GetParam())));
    }
    // A measure at 96 dpi at this test's scale.
    int px(int at96) const { return at96 * GetParam() / 96; }

    GridWeek week;
};

struct CellCase {
    int line;
    int cell;
    const char* title;
    int dayIndex; // the listing day
    QRect at96;   // its rectangle at 96 dpi: 96 pixels a half hour, 26 a line
};

std::vector<std::string> titlesOf(const GridLine& line) {
    std::vector<std::string> titles;
    for (const GridCell& cell : line.cells)
        titles.push_back(cell.entry->title.toString().toStdString());
    return titles;
}

TEST_P(GridLayout, CellsLastUntilTheNextRowAndAreClippedToTheDay) {
    const ProgrammeGridLayout grid = day(wednesday);
    ASSERT_EQ(grid.lineCount(), week.catalog.channelCount());
    EXPECT_EQ(grid.contentWidth(), px(48 * 96));
    EXPECT_EQ(grid.contentHeight(), week.catalog.channelCount() * px(26));
    EXPECT_EQ(titlesOf(grid.lines()[0]),
              (std::vector<std::string>{"夜间剧场", "重播", "早间新闻", "上午剧场", "午间新闻", "电视剧", "晚间剧场"}))
        << "of two rows at 12:00 the later listed is the programme";
    EXPECT_EQ(titlesOf(grid.lines()[1]), (std::vector<std::string>{"足球"})) << "untimed rows have no cell";
    EXPECT_TRUE(grid.lines()[2].cells.empty());

    // An hour is 192 pixels, so 19:45 starts at 19.75 x 192 = 3792 and runs 816 more to midnight
    // at 4608.
    const std::vector<CellCase> cases = {
        {0, 0, "夜间剧场", tuesday, {0, 0, 192, 26}},      // Tuesday 23:30 – 01:00, from midnight
        {0, 1, "重播", tuesday, {192, 0, 960, 26}},        // 01:00 – 06:00, listed under Tuesday
        {0, 2, "早间新闻", wednesday, {1152, 0, 576, 26}}, // 06:00 – 09:00
        {0, 4, "午间新闻", wednesday, {2304, 0, 192, 26}}, // 12:00 – 13:00
        {0, 5, "电视剧", wednesday, {2496, 0, 1824, 26}},  // 13:00 – 22:30
        {0, 6, "晚间剧场", wednesday, {4320, 0, 288, 26}}, // 22:30 – Thursday 07:00, to midnight
        {1, 0, "足球", wednesday, {3792, 26, 816, 26}},    // 19:45, the last row: to midnight
    };
    for (const CellCase& c : cases) {
        const GridCell* cell = grid.cell(c.line, c.cell);
        ASSERT_NE(cell, nullptr) << c.title;
        EXPECT_EQ(cell->entry->title, QString::fromUtf8(c.title));
        EXPECT_EQ(cell->dayIndex, c.dayIndex) << c.title;
        const QRect expected(px(c.at96.x()), px(c.at96.y()), px(c.at96.width()), px(c.at96.height()));
        EXPECT_EQ(grid.cellRect(c.line, c.cell), expected) << c.title;
    }
}

TEST_P(GridLayout, AProgrammeOverMidnightShowsOnBothDaysAndALastRowOnlyOnItsOwn) {
    const ProgrammeGridLayout thursdayGrid = day(thursday);
    EXPECT_EQ(titlesOf(thursdayGrid.lines()[0]), (std::vector<std::string>{"晚间剧场", "朝闻天下"}));
    // The cell is cut at Thursday's midnight and so is 14 half hours wide, but its entry's start
    // stays on Wednesday, as the next check shows.
    EXPECT_EQ(thursdayGrid.cellRect(0, 0), QRect(0, 0, px(14 * 96), px(26))); // 00:00 – 07:00
    EXPECT_EQ(thursdayGrid.cell(0, 0)->start, week.at(wednesday, u"22:30"_s)) << "the programme keeps its start";
    EXPECT_EQ(thursdayGrid.cellRect(0, 1), QRect(px(14 * 96), 0, px(34 * 96), px(26))); // 07:00 – midnight
    EXPECT_TRUE(thursdayGrid.lines()[1].cells.empty()) << "Wednesday's last row does not reach Thursday";

    // Thursday 07:00 is CCTV-1's last row, so it ends at its own midnight and leaves Friday empty.
    EXPECT_TRUE(day(friday).lines()[0].cells.empty());
    // The 01:00 row listed under Tuesday starts on Wednesday by the calendar, so Tuesday's grid
    // does not have it.
    EXPECT_EQ(titlesOf(day(tuesday).lines()[0]), (std::vector<std::string>{"晚间新闻", "夜间剧场"}));
    EXPECT_EQ(day(tuesday).cellRect(0, 1), QRect(px(47 * 96), 0, px(96), px(26))); // 23:30 – midnight
}

struct InstantCase {
    int line;
    const char* time; // on Wednesday
    int onAir;        // cellAt
    int nearest;      // nearestCell
};

// A cell holds its start but not its end: 11:59:59 is still cell 3, 12:00 is cell 4. Before a
// line's first cell nothing is on the air, yet the nearest is cell 0. A line without cells and the
// line -1 give -1 for both.
TEST_P(GridLayout, TheCellOnTheAirAndTheNearestAtInstants) {
    const ProgrammeGridLayout grid = day(wednesday);
    const std::vector<InstantCase> cases = {
        {0, "00:00", 0, 0},    {0, "11:59:59", 3, 3}, {0, "12:00", 4, 4}, {0, "12:59:59", 4, 4}, {0, "13:00", 5, 5},
        {0, "23:59:59", 6, 6}, {1, "12:00", -1, 0},   {1, "19:45", 0, 0}, {2, "12:00", -1, -1},  {-1, "12:00", -1, -1},
    };
    for (const InstantCase& c : cases) {
        const std::int64_t instant = week.at(wednesday, QString::fromLatin1(c.time));
        EXPECT_EQ(grid.cellAt(c.line, instant), c.onAir) << c.line << " " << c.time;
        EXPECT_EQ(grid.nearestCell(c.line, instant), c.nearest) << c.line << " " << c.time;
    }
    // A time maps to the column it lies in and back to its minute.
    const std::int64_t quarterPastTwelve = week.at(wednesday, u"12:15"_s);
    // 12:15 is 24 half hours and half of the next, 24 x 96 + 48 = 2352 pixels at 96 dpi. That is a
    // whole pixel, so the way back gives the same instant.
    EXPECT_EQ(grid.xOf(quarterPastTwelve), px(24 * 96 + 48));
    EXPECT_EQ(grid.instantAt(grid.xOf(quarterPastTwelve)), quarterPastTwelve);
    EXPECT_EQ(grid.lineAt(px(26) + 1), 1);
    EXPECT_EQ(grid.lineAt(-1), -1);
}

TEST_P(GridLayout, TheWeeksMondayComesFromItsRows) {
    const QTimeZone zone = week.clock.timeZone();
    // The fallback date lies far from the week, so the result tells whether the rows or the
    // fallback decided it.
    EXPECT_EQ(ProgrammeGridLayout::weekMonday(week.catalog, zone, QDate(2000, 1, 3)), QDate(2011, 4, 11));
    const ChannelCatalog empty;
    EXPECT_EQ(ProgrammeGridLayout::weekMonday(empty, zone, QDate(2000, 1, 3)), QDate(2000, 1, 3));
}

INSTANTIATE_TEST_SUITE_P(Dpi, GridLayout, testing::Values(96, 192));

} // namespace
