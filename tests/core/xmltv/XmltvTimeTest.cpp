/*
 * Checks the conversion between XMLTV time texts and seconds since the epoch. A table drives
 * parsing, each row giving either the expected instant in UTC or a refusal, and a separate test
 * formats two instants around a change to summer time and parses one of them back.
 */
#include "core/xmltv/XmltvTime.h"

#include <gtest/gtest.h>

#include <QDateTime>

using namespace qarlin;
using namespace Qt::StringLiterals;

namespace {

struct TimeCase {
    const char16_t* text;
    const char16_t* utc; // ISO text of the instant in UTC, or nullptr for a refused text
};

class XmltvTimes : public ::testing::TestWithParam<TimeCase> {};

TEST_P(XmltvTimes, ParseWithTheirOffsetOrRefuse) {
    const std::optional<std::int64_t> parsed = XmltvTime::parse(GetParam().text);
    if (GetParam().utc == nullptr) {
        // The message is evaluated only when the check fails, which is when there is a value to
        // print.
        EXPECT_FALSE(parsed.has_value()) << *parsed;
        return;
    }
    ASSERT_TRUE(parsed.has_value());
    // Compared as ISO text, so that a failure shows two readable times and not two large numbers.
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(*parsed, Qt::UTC).toString(Qt::ISODate).toStdString(),
              QString::fromUtf16(GetParam().utc).toStdString());
}

// The offset is subtracted: 19:00 at -0530 is 00:30 UTC on the next day. Without an offset the
// text counts as UTC, and missing minutes or seconds count as zero.
INSTANTIATE_TEST_SUITE_P(Table, XmltvTimes,
                         ::testing::Values(TimeCase{u"20260713190000 +0800", u"2026-07-13T11:00:00Z"},
                                           TimeCase{u"20260713190000 -0530", u"2026-07-14T00:30:00Z"},
                                           TimeCase{u"20260713190000", u"2026-07-13T19:00:00Z"},
                                           TimeCase{u"202607131900 +0100", u"2026-07-13T18:00:00Z"},
                                           TimeCase{u"2026071319 +0000", u"2026-07-13T19:00:00Z"},
                                           TimeCase{u"20260713", u"2026-07-13T00:00:00Z"},
                                           TimeCase{u"20260713190030+0800", u"2026-07-13T11:00:30Z"},
                                           TimeCase{u"20261332190000 +0800", nullptr}, // month 13
                                           TimeCase{u"20260230190000 +0800", nullptr}, // 30 February
                                           TimeCase{u"20260713250000 +0800", nullptr}, // hour 25
                                           TimeCase{u"19000101000000 +0000", nullptr}, // absurd year
                                           TimeCase{u"99991231235959 +0000", nullptr},
                                           TimeCase{u"20260713190000 +9999", nullptr},
                                           TimeCase{u"20260713190000 BST", nullptr},
                                           TimeCase{u"2026071319000", nullptr}, // 13 digits
                                           TimeCase{u"", nullptr}, TimeCase{u"tomorrow", nullptr}));

TEST(XmltvTimeFormat, LocalTimeWithTheOffsetOfThatInstant) {
    const QTimeZone berlin("Europe/Berlin");
    // 2026-03-29 is the first day of summer time in Berlin.
    const std::int64_t winter = *XmltvTime::parse(u"20260329003000 +0000");
    // Berlin changes at 01:00 UTC, between the two instants. They are one hour apart, yet the
    // local texts go from 01:30 to 03:30, since the offset grows by an hour as well.
    const std::int64_t summer = *XmltvTime::parse(u"20260329013000 +0000");
    EXPECT_EQ(XmltvTime::format(winter, berlin), u"20260329013000 +0100"_s);
    EXPECT_EQ(XmltvTime::format(summer, berlin), u"20260329033000 +0200"_s);
    // The offset in the text is what lets the local time lead back to the same instant.
    EXPECT_EQ(XmltvTime::parse(XmltvTime::format(summer, berlin)), summer);
}

} // namespace
