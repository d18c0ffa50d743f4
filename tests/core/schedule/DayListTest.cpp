/*
 * Checks who owns the rows of a day's list: copies share rows, and a row taken out keeps itself
 * alive. Lists come from the parser or are filled by hand, then copied, moved, cleared or
 * destroyed, and the rows left over are compared.
 */
#include "core/schedule/DayList.h"
#include "core/schedule/ListingParser.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qarlin;
using namespace Qt::StringLiterals;

namespace {

const WeekTimeline timeline(QTimeZone("Asia/Shanghai"), 1302451200);

// toString copies the characters, so the result does not depend on the rows staying alive.
QStringList titles(const DayList& list) {
    QStringList result;
    for (const DayRow& row : list)
        result << row->title.toString();
    return result;
}

// Rows of two parsed files and one made alone, mixed in one list: every row shared from it keeps
// its own block alive after the list and the files' lists are gone.
TEST(DayList, RowsFromSeveralOwnersOutliveTheListAndTheirSources) {
    // Weak pointers do not keep a row alive, so they can tell when its last owner has gone.
    std::vector<std::weak_ptr<ProgramEntry>> watched;
    std::vector<EntryPtr> shared;
    {
        DayList mixed;
        {
            const WeekLists first = ListingParser(timeline).parse(u"08:00 甲\n09:00 乙\n"_s);
            const WeekLists second = ListingParser(timeline).parse(u"10:00 丙\n"_s);
            mixed.push_back(first[0][0]);
            mixed.push_back(second[0][0]);
            mixed.push_back(makeEntry(u"11:00"_s, u"丁"_s));
            // Added out of turn, so that rows of one file are not neighbours: the list reads 甲, 丙,
            // 丁, 乙.
            mixed.push_back(first[0][1]);
        }
        ASSERT_EQ(titles(mixed), (QStringList{u"甲"_s, u"丙"_s, u"丁"_s, u"乙"_s}));
        for (const DayRow& row : mixed) {
            shared.push_back(row);
            watched.push_back(row.share());
        }
    }
    // By now both the mixed list and the parsed lists are destroyed; `shared` alone holds the
    // rows.
    for (std::size_t i = 0; i < shared.size(); ++i)
        EXPECT_EQ(watched[i].lock(), shared[i]) << i;
    EXPECT_EQ(shared[3]->title, u"乙"_s);
    EXPECT_EQ(shared[1]->timeText, u"10:00"_s);
    // Drops the last owners. It must come before the loop below, which expects each row to be
    // freed.
    shared.clear();
    for (const std::weak_ptr<ProgramEntry>& row : watched)
        EXPECT_TRUE(row.expired());
}

TEST(DayList, CopiesAndGrowthLeaveTheParsedListAsItWas) {
    // Not const, because its first list is moved from further down; a const list would be copied
    // instead.
    WeekLists lists = ListingParser(timeline).parse(u"08:00 甲\n09:00 乙\n"_s);
    DayList copy = lists[0];
    copy.push_back(makeEntry(u"10:00"_s, u"丙"_s));
    EXPECT_EQ(titles(lists[0]), (QStringList{u"甲"_s, u"乙"_s}));
    EXPECT_EQ(titles(copy), (QStringList{u"甲"_s, u"乙"_s, u"丙"_s}));
    EXPECT_EQ(copy[0], lists[0][0]) << "a copy shows the same rows, not copies of them";

    DayList grown = copy; // a copy of a grown list has its own addresses
    copy.clear();
    EXPECT_EQ(titles(grown), (QStringList{u"甲"_s, u"乙"_s, u"丙"_s}));

    DayList moved = std::move(lists[0]);
    // The list moved from has to be empty, not merely valid.
    EXPECT_TRUE(lists[0].empty());
    EXPECT_EQ(titles(moved), (QStringList{u"甲"_s, u"乙"_s}));
    lists[0] = moved;
    // Resetting the source of the assignment shows that lists[0] holds the rows in its own right.
    moved = DayList();
    EXPECT_EQ(titles(lists[0]), (QStringList{u"甲"_s, u"乙"_s}));
}

} // namespace
