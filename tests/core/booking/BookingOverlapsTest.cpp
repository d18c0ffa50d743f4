#include "core/booking/BookingOverlaps.h"

#include <gtest/gtest.h>

#include <random>

using namespace qarlin;
using namespace Qt::StringLiterals;

namespace {

constexpr std::int64_t minute = 60;
constexpr std::int64_t at1900 = 1302519600; // 2011-04-11 19:00 in Shanghai

BookedSpan span(QStringView channel, std::int64_t startMinute, std::int64_t untilMinute) {
    return {channel, at1900 + startMinute * minute, untilMinute < 0 ? 0 : at1900 + untilMinute * minute};
}

struct PairCase {
    const char* name;
    BookedSpan a;
    BookedSpan b;
    bool overlap;
};

void PrintTo(const PairCase& c, std::ostream* os) {
    *os << c.name;
}

class OverlapPair : public ::testing::TestWithParam<PairCase> {};

TEST_P(OverlapPair, SharesAirTimeBothWays) {
    EXPECT_EQ(BookingOverlaps::overlap(GetParam().a, GetParam().b), GetParam().overlap);
    EXPECT_EQ(BookingOverlaps::overlap(GetParam().b, GetParam().a), GetParam().overlap);
}

// Minutes from 19:00; an end of -1 is not known (the channel's last row).
const PairCase pairCases[] = {
    {"SameStartOtherChannel", span(u"CCTV-1", 0, 30), span(u"CCTV-2", 0, 30), true},
    {"StartsWhileTheOtherIsOn", span(u"CCTV-1", 0, 30), span(u"CCTV-2", 29, 60), true},
    {"InsideTheOther", span(u"CCTV-1", 0, 120), span(u"CCTV-2", 30, 45), true},
    {"StartsAsTheOtherEnds", span(u"CCTV-1", 0, 30), span(u"CCTV-2", 30, 60), false},
    {"LaterAltogether", span(u"CCTV-1", 0, 30), span(u"CCTV-2", 45, 60), false},
    // Two rules booking one programme give two rows of it: no conflict with itself.
    {"TheSameProgramme", span(u"CCTV-1", 0, 30), span(u"CCTV-1", 0, 30), false},
    {"OneChannelInTurn", span(u"CCTV-1", 0, 30), span(u"CCTV-1", 30, 60), false},
    {"UnknownEndWhileTheOtherIsOn", span(u"CCTV-1", 15, -1), span(u"CCTV-2", 0, 30), true},
    {"UnknownEndAsTheOtherEnds", span(u"CCTV-1", 30, -1), span(u"CCTV-2", 0, 30), false},
    {"UnknownEndBeforeTheOther", span(u"CCTV-1", 0, -1), span(u"CCTV-2", 1, 30), false},
    {"UnknownEndsTogether", span(u"CCTV-1", 0, -1), span(u"CCTV-2", 0, -1), true},
};

INSTANTIATE_TEST_SUITE_P(Table, OverlapPair, ::testing::ValuesIn(pairCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BookingOverlaps, FindsEveryPartnerOfALongProgrammeAndDropsEndedOnes) {
    const std::vector<BookedSpan> spans = {
        span(u"CCTV-5", 0, 150),  // 0: a match over several programmes of other channels
        span(u"CCTV-1", 0, 30),   // 1
        span(u"CCTV-1", 30, 60),  // 2
        span(u"CCTV-2", 40, 50),  // 3
        span(u"CCTV-1", 0, 30),   // 4: row 1 again, booked by a second rule
        span(u"CCTV-3", 200, -1), // 5: alone, after everything
        span(u"CCTV-2", 55, 90),  // 6
    };
    const std::vector<std::vector<std::size_t>> expected = {
        {1, 2, 3, 4, 6}, {0}, {0, 3, 6}, {0, 2}, {0}, {}, {0, 2},
    };
    EXPECT_EQ(BookingOverlaps::find(spans), expected);
}

// The sweep in start order finds exactly the pairs that the pairwise test names, and marks
// exactly the spans that have one, over many random bookings on a few channels with ends known
// and unknown.
TEST(BookingOverlaps, FindAgreesWithThePairwiseTest) {
    const std::vector<QString> channels = {u"CCTV-1"_s, u"CCTV-2"_s, u"CCTV-3"_s};
    std::mt19937 random(20110411);
    for (int round = 0; round < 50; ++round) {
        std::vector<BookedSpan> spans;
        for (int i = 0; i < 30; ++i) {
            const std::int64_t start = std::uniform_int_distribution<std::int64_t>(0, 600)(random);
            const std::int64_t length = std::uniform_int_distribution<std::int64_t>(-1, 90)(random);
            spans.push_back(span(channels[random() % channels.size()], start, length <= 0 ? -1 : start + length));
        }
        std::vector<std::vector<std::size_t>> expected(spans.size());
        for (std::size_t i = 0; i < spans.size(); ++i)
            for (std::size_t j = 0; j < spans.size(); ++j)
                if (i != j && BookingOverlaps::overlap(spans[i], spans[j]))
                    expected[i].push_back(j);
        ASSERT_EQ(BookingOverlaps::find(spans), expected) << "round " << round;
        std::vector<bool> marked;
        for (const std::vector<std::size_t>& partners : expected)
            marked.push_back(!partners.empty());
        ASSERT_EQ(BookingOverlaps::marks(spans), marked) << "round " << round;
    }
}

} // namespace
