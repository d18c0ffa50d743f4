/*
 * Checks two text helpers: one reads a number from a given position and reports where it stopped,
 * the other strips blanks from both ends.
 */
#include "core/platform/TextScan.h"

#include <gtest/gtest.h>

#include <QString>

#include <ostream>

using namespace qarlin;

namespace {

// `end` is an index into the whole text, not a length: "19:30" read from 3 ends at 5. Without
// digits the value is 0 and `end` equals `from`, even after a blank or sign, as in " +x".
struct NumberCase {
    const char16_t* text;
    qsizetype from;
    long value;
    qsizetype end;
};

void PrintTo(const NumberCase& c, std::ostream* os) {
    *os << '"' << QString::fromUtf16(c.text).toStdString() << "\" from " << c.from;
}

class LeadingNumberScan : public ::testing::TestWithParam<NumberCase> {};

TEST_P(LeadingNumberScan, ReadsLikeWcstolAndSaysWhereTheDigitsEnd) {
    const LeadingNumber number = leadingNumber(QStringView(GetParam().text), GetParam().from);
    EXPECT_EQ(number.value, GetParam().value);
    EXPECT_EQ(number.end, GetParam().end);
}

// Values too large stop at the 32-bit limits, also where long is wider, while `end` still passes
// all digits. The lowest is written as a subtraction because 2147483648 does not fit a 32-bit
// long.
INSTANTIATE_TEST_SUITE_P(Table, LeadingNumberScan,
                         ::testing::Values(NumberCase{u"19:30", 0, 19, 2}, NumberCase{u"19:30", 3, 30, 5},
                                           NumberCase{u" 7:30", 0, 7, 2}, NumberCase{u"+5", 0, 5, 2},
                                           NumberCase{u"-3:00", 0, -3, 2}, NumberCase{u"ab", 0, 0, 0},
                                           NumberCase{u"12ab", 0, 12, 2}, NumberCase{u"19:", 3, 0, 3},
                                           NumberCase{u"2011/4/11", 5, 4, 6}, NumberCase{u"\t\r\n 8", 0, 8, 5},
                                           NumberCase{u"99999999999", 0, 2147483647, 11},
                                           NumberCase{u"-99999999999", 0, -2147483647L - 1, 12},
                                           NumberCase{u"- 5", 0, 0, 0}, NumberCase{u" +x", 0, 0, 0}));

// QString::trimmed would also take the full-width space and the carriage return, so it cannot
// stand in here.
TEST(TrimBlanks, TakesSpacesTabsAndLineFeedsFromBothEndsOnly) {
    struct Case {
        const char16_t* text;
        const char16_t* trimmed;
    };
    for (const Case& c : {Case{u"  新闻 \t\n", u"新闻"}, Case{u"新 闻", u"新 闻"}, Case{u" \t\n", u""}, Case{u"", u""},
                          // A full-width space and a carriage return belong to the text.
                          Case{u"\u3000新闻\u3000", u"\u3000新闻\u3000"}, Case{u"新闻\r", u"新闻\r"}})
        EXPECT_EQ(trimBlanks(QStringView(c.text)), QStringView(c.trimmed)) << QString::fromUtf16(c.text).toStdString();
}

} // namespace
