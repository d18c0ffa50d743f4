/*
 * Pins down how booking rules behave: whether a rule matches a schedule entry, what the texts of
 * the edit fields become once stored in a rule, and which name a new rule gets. Two tables feed
 * parameterised tests that turn the UTF-16 literals of a row into QString, make one call and
 * compare the result with the expected columns, so a new case is one more row. The naming test
 * instead grows one list step by step. No state passes from one test to another.
 */
#include "core/booking/BookingRule.h"

#include <gtest/gtest.h>

using namespace qarlin;
using namespace Qt::StringLiterals;

namespace {

struct MatchCase {
    // Also becomes part of the GoogleTest test name, so it must be unique in the table and free of
    // blanks and hyphens.
    const char* name;
    // Looked for as one unbroken, case-sensitive piece of the title: 新闻 is found in 晚间新闻 but not
    // in 新 闻.
    const char16_t* program;
    // Both ends belong to the window, and it does not wrap: 23:00 to 01:00 matches neither 23:30
    // nor 00:30. Two equal ends, empty or not, lift the limit, so 12:00 to 12:00 matches 03:15.
    const char16_t* from;
    const char16_t* to;
    // Empty accepts any channel; otherwise the whole name must agree, so CCTV-1 does not match
    // CCTV-10.
    const char16_t* channel;
    // Seconds do not count: 19:30:59 still lies in the window 19:00 to 19:30.
    const char16_t* timeText;
    const char16_t* title;
    const char16_t* channelName;
    bool matches;
};

// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter; without
// it a failure would show the raw bytes of the struct.
void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << c.name;
}

class MatchRuleTable : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchRuleTable, MatchesAsTheRuleSays) {
    const MatchCase& row = GetParam();
    const BookingRule rule{u"预订1"_s,
                           QString::fromUtf16(row.program),
                           QString::fromUtf16(row.from),
                           QString::fromUtf16(row.to),
                           QString::fromUtf16(row.channel),
                           1};
    // Named locals declared before entry, so both strings outlive the entry built from them.
    const QString timeText = QString::fromUtf16(row.timeText);
    const QString title = QString::fromUtf16(row.title);
    ProgramEntry entry;
    entry.timeText = EntryText(timeText);
    entry.title = EntryText(title);
    EXPECT_EQ(matchRule(rule, entry, QString::fromUtf16(row.channelName)), row.matches);
}

// clang-format off
const MatchCase matchCases[] = {
    // name                        program  from      to        channel    time         title        channel    match
    {"SubstringAtEnd",             u"新闻", u"",      u"",      u"",       u"19:00",    u"晚间新闻", u"CCTV-1", true},
    {"SubstringAtStart",           u"新闻", u"",      u"",      u"",       u"19:00",    u"新闻联播", u"CCTV-1", true},
    {"SplitByBlankIsNoSubstring",  u"新闻", u"",      u"",      u"",       u"19:00",    u"新 闻",    u"CCTV-1", false},
    {"CaseSensitive",              u"news", u"",      u"",      u"",       u"19:00",    u"News",     u"CCTV-1", false},
    {"WindowStartInclusive",       u"剧",   u"18:00", u"19:00", u"",       u"18:00",    u"剧场",     u"CCTV-1", true},
    {"WindowInside",               u"剧",   u"18:00", u"19:00", u"",       u"18:30",    u"剧场",     u"CCTV-1", true},
    {"WindowEndInclusive",         u"剧",   u"18:00", u"19:00", u"",       u"19:00",    u"剧场",     u"CCTV-1", true},
    {"WindowAfterEnd",             u"剧",   u"18:00", u"19:00", u"",       u"19:01",    u"剧场",     u"CCTV-1", false},
    {"WindowBeforeStart",          u"剧",   u"18:00", u"19:00", u"",       u"17:59",    u"剧场",     u"CCTV-1", false},
    {"NoWrapPastMidnightLate",     u"剧",   u"23:00", u"01:00", u"",       u"23:30",    u"剧场",     u"CCTV-1", false},
    {"NoWrapPastMidnightEarly",    u"剧",   u"23:00", u"01:00", u"",       u"00:30",    u"剧场",     u"CCTV-1", false},
    {"EqualEndsMeanWholeDay",      u"剧",   u"12:00", u"12:00", u"",       u"03:15",    u"剧场",     u"CCTV-1", true},
    {"SecondsCutToFiveChars",      u"剧",   u"19:30", u"19:30", u"",       u"19:30:00", u"剧场",     u"CCTV-1", true},
    {"SecondsComparedAsHourMinute",u"剧",   u"19:00", u"19:30", u"",       u"19:30:59", u"剧场",     u"CCTV-1", true},
    {"ShortTimeComparedWhole",     u"剧",   u"8:00",  u"9:00",  u"",       u"8:30",     u"剧场",     u"CCTV-1", true},
    {"ChannelExact",               u"剧",   u"",      u"",      u"CCTV-1", u"19:00",    u"剧场",     u"CCTV-1", true},
    {"ChannelIsNoPrefix",          u"剧",   u"",      u"",      u"CCTV-1", u"19:00",    u"剧场",     u"CCTV-10", false},
    {"EmptyChannelMatchesAny",     u"剧",   u"",      u"",      u"",       u"19:00",    u"剧场",     u"湖南卫视", true},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, MatchRuleTable, ::testing::ValuesIn(matchCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct StoreCase {
    const char* name;
    const char16_t* program;
    const char16_t* from;
    const char16_t* to;
    // Blanks, tabs and line feeds go at both ends while inner ones stay. QString::trimmed would
    // not do here, because it would also remove U+3000 and the carriage return.
    const char16_t* expectProgram;
    // The full day 00:00 to 23:59 is stored as two empty texts, which matchRule takes as no time
    // limit; 00:00 to 23:58 is kept as typed.
    const char16_t* expectFrom;
    const char16_t* expectTo;
};

void PrintTo(const StoreCase& c, std::ostream* os) {
    *os << c.name;
}

class StoreFieldsTable : public ::testing::TestWithParam<StoreCase> {};

TEST_P(StoreFieldsTable, StoresWhatTheEditFieldsMean) {
    const StoreCase& row = GetParam();
    // Program, times and channel start with values that differ from the expected ones, so a field
    // left unwritten shows up. Name and use must come through unchanged.
    BookingRule rule{u"预订3"_s, u"旧"_s, u"01:00"_s, u"02:00"_s, u"CCTV-2"_s, 0};
    storeRuleFields(rule, QString::fromUtf16(row.program), QString::fromUtf16(row.from), QString::fromUtf16(row.to),
                    u"CCTV-1"_s);
    EXPECT_EQ(rule, (BookingRule{u"预订3"_s, QString::fromUtf16(row.expectProgram), QString::fromUtf16(row.expectFrom),
                                 QString::fromUtf16(row.expectTo), u"CCTV-1"_s, 0}));
}

// clang-format off
const StoreCase storeCases[] = {
    {"WholeDayStoredEmpty",        u"新闻",            u"00:00", u"23:59", u"新闻",        u"",      u""},
    {"OneMinuteShortKeepsTexts",   u"新闻",            u"00:00", u"23:58", u"新闻",        u"00:00", u"23:58"},
    {"BlanksTabsLineFeedsTrimmed", u" \t新闻 联播\n ", u"08:00", u"09:00", u"新闻 联播",   u"08:00", u"09:00"},
    {"OtherSpacesKept",            u"\u3000新闻\r",    u"08:00", u"09:00", u"\u3000新闻\r", u"08:00", u"09:00"},
    {"OnlyBlanksGiveEmpty",        u"  \t ",           u"00:00", u"23:59", u"",            u"",      u""},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Table, StoreFieldsTable, ::testing::ValuesIn(storeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The number comes from the gaps and not from the list size: with 1 and 3 taken, size plus one
// would give 3 again, while the answer is 2. The list need not be sorted, as 1, 3, 2 leads to 4.
TEST(NextRuleName, TakesTheSmallestFreeNumber) {
    RuleList rules;
    EXPECT_EQ(nextRuleName(rules), u"预订1"_s);
    rules.push_back({u"预订1"_s, {}, {}, {}, {}, 1});
    rules.push_back({u"预订3"_s, {}, {}, {}, {}, 1});
    EXPECT_EQ(nextRuleName(rules), u"预订2"_s);
    rules.push_back({u"预订2"_s, {}, {}, {}, {}, 1});
    EXPECT_EQ(nextRuleName(rules), u"预订4"_s);
}

} // namespace
