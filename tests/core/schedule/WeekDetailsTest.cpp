/*
 * Pins down the tab-separated text form of a week's programme details and its lookup. Entries go
 * through encode and fromBytes, and find and forEach then show which records survived. Damage
 * costs a single line, while a wrong first line costs the whole content. The folder tests cover
 * reading that waits for the first question and is then kept, and the file names a week folder
 * sets aside.
 */
#include "core/schedule/WeekDetails.h"

#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

using namespace qarlin;
using qarlin::test::TempDataFolder;
using namespace Qt::StringLiterals;

namespace {

const QByteArray header = "qarlin-details\t1\n";

// The first entry puts a tab, a newline, a backslash and a carriage return into its texts; tab and
// newline also part fields and records, so they have to be escaped to come back intact. The other
// entries cover empty details, a lone duration and a lone description.
std::vector<WeekDetails::Entry> sampleEntries() {
    ProgramDetails full;
    full.duration = 1800;
    full.subTitle = u"第1集\t上"_s;
    full.description = u"第一行\n第二行\\不是转义\r"_s;
    full.categories = {u"新闻"_s, u"News"_s};
    full.episodeSystem = u"xmltv_ns"_s;
    full.episode = u"0.0."_s;
    full.ratingSystem = u"CN"_s;
    full.rating = u"G"_s;
    ProgramDetails stopOnly;
    stopOnly.duration = 59;
    ProgramDetails descOnly;
    descOnly.description = u"只有介绍"_s;
    return {
        {u"CCTV-1"_s, 0, u"19:00"_s, full},
        {u"CCTV-1"_s, 0, u"19:30"_s, {}}, // no details: not written
        {u"CCTV-4（亚洲）"_s, 6, u"23:59:01"_s, stopOnly},
        {u"CCTV-1"_s, 1, u"00:15"_s, descOnly},
    };
}

TEST(WeekDetails, ReadsBackWhatItWrote) {
    const std::vector<WeekDetails::Entry> entries = sampleEntries();
    const std::shared_ptr<const WeekDetails> details = WeekDetails::fromBytes(WeekDetails::encode(entries));
    EXPECT_EQ(details->size(), 3);
    std::vector<WeekDetails::Entry> visited;
    details->forEach([&](const WeekDetails::Entry& entry) { visited.push_back(entry); });
    ASSERT_EQ(visited.size(), 3u);
    // Pairs of visited index and entry index: entry 1 has no details and left no record, so
    // visited 1 is entry 2 and visited 2 is entry 3. Records keep the order they were encoded in.
    for (const auto& [got, wanted] : {std::pair{0, 0}, {1, 2}, {2, 3}}) {
        const WeekDetails::Entry& a = visited[static_cast<std::size_t>(got)];
        const WeekDetails::Entry& b = entries[static_cast<std::size_t>(wanted)];
        EXPECT_EQ(a.channel, b.channel);
        EXPECT_EQ(a.dayIndex, b.dayIndex);
        EXPECT_EQ(a.timeText, b.timeText);
        EXPECT_EQ(a.details, b.details) << a.details.description.toStdString();
    }
    EXPECT_EQ(details->find(u"CCTV-1", 0, u"19:00"), entries[0].details);
    // A time with seconds names the row of that minute's "HH:MM".
    EXPECT_EQ(details->find(u"CCTV-1", 0, u"19:00:00"), entries[0].details);
    // Seconds other than 00 do not fall back to the row of their minute.
    EXPECT_FALSE(details->find(u"CCTV-1", 0, u"19:00:01"));
    EXPECT_FALSE(details->find(u"CCTV-1", 0, u"19:30"));
    EXPECT_FALSE(details->find(u"CCTV-1", 1, u"19:00"));
    EXPECT_FALSE(details->find(u"CCTV-2", 0, u"19:00"));
    EXPECT_EQ(details->find(u"CCTV-4（亚洲）", 6, u"23:59:01")->duration, 59);
}

struct DamagedCase {
    const char* name;
    QByteArray bytes; // what follows a good first record
};

// GoogleTest finds this by argument type; failure messages then show the case name instead of the
// raw bytes.
void PrintTo(const DamagedCase& c, std::ostream* os) {
    *os << c.name;
}

class DamagedDetails : public ::testing::TestWithParam<DamagedCase> {};

// A damaged line is skipped; the good lines around it still count.
TEST_P(DamagedDetails, AreSkippedLineByLine) {
    // Day 1 in the text is dayIndex 0 for find. The sixth field is the description.
    const QByteArray good = "CCTV-1\t1\t08:00\t60\t\tgood\t\t\t\t\n";
    const QByteArray after = "CCTV-1\t1\t09:00\t\t\tafter\t\t\t\t\n";
    const std::shared_ptr<const WeekDetails> details =
        WeekDetails::fromBytes(header + good + GetParam().bytes + '\n' + after);
    EXPECT_EQ(details->find(u"CCTV-1", 0, u"08:00")->description, u"good"_s);
    EXPECT_EQ(details->find(u"CCTV-1", 0, u"09:00")->description, u"after"_s);
    EXPECT_EQ(details->size(), 2);
    int visited = 0;
    details->forEach([&](const WeekDetails::Entry&) { ++visited; });
    EXPECT_EQ(visited, 2);
    EXPECT_FALSE(details->find(u"CCTV-1", 0, u"10:00"));
}

// A week has 7 * 86400 = 604800 seconds, so 604801 is one too many, and the huge duration does not
// even fit into 64 bits. BinaryNoise gives its length because its first byte is NUL, where a plain
// string constructor would stop.
const DamagedCase damagedCases[] = {
    {"DayZero", "CCTV-1\t0\t10:00\t60\t\tx\t\t\t\t"},
    {"DayEight", "CCTV-1\t8\t10:00\t60\t\tx\t\t\t\t"},
    {"HourPastTheListingsRange", "CCTV-1\t1\t48:00\t60\t\tx\t\t\t\t"},
    {"MinuteSixty", "CCTV-1\t1\t10:60\t60\t\tx\t\t\t\t"},
    {"TimeWithoutColon", "CCTV-1\t1\t1000\t60\t\tx\t\t\t\t"},
    {"NegativeDuration", "CCTV-1\t1\t10:00\t-60\t\tx\t\t\t\t"},
    {"ZeroDuration", "CCTV-1\t1\t10:00\t0\t\tx\t\t\t\t"},
    {"DurationPastAWeek", "CCTV-1\t1\t10:00\t604801\t\tx\t\t\t\t"},
    {"HugeDuration", "CCTV-1\t1\t10:00\t99999999999999999999\t\tx\t\t\t\t"},
    {"UnknownEscape", "CCTV-1\t1\t10:00\t60\t\tx\\q\t\t\t\t"},
    {"EscapeAtTheEnd", "CCTV-1\t1\t10:00\t60\t\t\t\t\t\tx\\"},
    {"TooFewFields", "CCTV-1\t1\t10:00\t60\t\tx"},
    {"NoChannel", "\t1\t10:00\t60\t\tx\t\t\t\t"},
    {"EmptyLine", ""},
    {"BinaryNoise", QByteArray("\0\xff\t\x01\t", 5)},
    // A second line for a row that has one: the first counts.
    {"RepeatedRow", "CCTV-1\t1\t08:00:00\t60\t\trepeated\t\t\t\t"},
};

INSTANTIATE_TEST_SUITE_P(Table, DamagedDetails, ::testing::ValuesIn(damagedCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The record is a good one, so the first line alone decides. The space and the 10 catch a
// comparison that looks just at the start of the line; with no header, the record itself stands in
// the header's place.
TEST(WeekDetails, AFileOfAnotherFormIsReadAsEmpty) {
    const QByteArray record = "CCTV-1\t1\t08:00\t60\t\tx\t\t\t\t\n";
    for (const QByteArray& first : {QByteArray("qarlin-details\t2\n"), QByteArray("qarlin-details\t1 \n"),
                                    QByteArray("qarlin-details\t10\n"), QByteArray()}) {
        const std::shared_ptr<const WeekDetails> details = WeekDetails::fromBytes(first + record);
        EXPECT_EQ(details->size(), 0) << first.toStdString();
        EXPECT_FALSE(details->find(u"CCTV-1", 0, u"08:00"));
    }
}

TEST(WeekDetails, AFolderIsReadAtTheFirstQuestionOnly) {
    TempDataFolder data;
    const std::shared_ptr<const WeekDetails> details = WeekDetails::inFolder(data.filePath(u"week"_s));
    // Written after the handle was made and before anything was asked: the question reads it.
    data.write(u"week/details.tsv"_s, header + "CCTV-1\t1\t08:00\t60\t\tlate\t\t\t\t\n");
    EXPECT_EQ(details->find(u"CCTV-1", 0, u"08:00")->description, u"late"_s);
    // Leaves the file without records, so a second read would give a size of 0 instead of 1.
    data.write(u"week/details.tsv"_s, header);
    EXPECT_EQ(details->size(), 1); // read once
    EXPECT_EQ(WeekDetails::inFolder(data.filePath(u"none/"_s))->size(), 0);
}

// The comparison ignores letter case and covers the whole name, so details.txt stays free.
TEST(WeekDetails, ReservesItsNamesInAWeekFolder) {
    for (const QStringView name : {u"details.tsv", u"DETAILS.TSV", u"details.tsv.new"})
        EXPECT_TRUE(WeekDetails::isReservedName(name)) << name.toString().toStdString();
    for (const QStringView name : {u"01.txt", u"details.txt", u"新闻.txt"})
        EXPECT_FALSE(WeekDetails::isReservedName(name)) << name.toString().toStdString();
}

} // namespace
