/*
 * Checks the calendar text that ICalendarWriter produces, from whole events down to the folding of
 * a single line. The event tests pass the output through unfolded, which joins folded lines and
 * strips line endings, so they compare logical lines wherever the folds fall. The folding test
 * calls foldLine directly and looks at the raw pieces instead.
 */
#include "core/booking/ICalendarWriter.h"

#include <gtest/gtest.h>

#include <QByteArrayList>

using namespace qarlin;
using namespace Qt::StringLiterals;

namespace {

// The content lines with folding undone.
QByteArrayList unfolded(const QByteArray& text) {
    QByteArray joined = text;
    joined.replace("\r\n ", "");
    QByteArrayList lines = joined.split('\n');
    // Text that ends with a line break leaves an empty last piece after the split, which is no
    // content line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // Splitting at LF leaves the CR on each line, so the CRLF endings are checked here for each
    // test that unfolds.
    for (QByteArray& line : lines) {
        EXPECT_TRUE(line.endsWith('\r')) << line.constData();
        line.chop(1);
    }
    return lines;
}

TEST(ICalendar, OneEventWithUtcTimesEscapedTextAndAnAlarm) {
    // The start, 1783940400, is 2026-07-13 11:00:00 UTC, and the end is 1800 seconds later, hence
    // 113000Z. The title holds a semicolon, commas, a backslash and a line break, so one event
    // covers each escape.
    const CalendarEvent event{u"CCTV-4（亚洲）"_s, u"新闻; 联播, 特别\\版\n第二行"_s,
                              u"预订"_s,           1783940400,
                              1783942200,          u"第1集\n要闻; 更多"_s};
    const QByteArray text = ICalendarWriter::write({event}, 1783900000, 0);
    const QByteArrayList lines = unfolded(text);
    const QByteArrayList expected = {
        "BEGIN:VCALENDAR",
        "VERSION:2.0",
        "PRODID:-//Qarlin//qarlin-cli//ZH",
        "CALSCALE:GREGORIAN",
        "BEGIN:VEVENT",
        "UID:20260713T110000Z-CCTV-4%EF%BC%88%E4%BA%9A%E6%B4%B2%EF%BC%89@qarlin",
        "DTSTAMP:20260712T234640Z",
        "DTSTART:20260713T110000Z",
        "DTEND:20260713T113000Z",
        QByteArray("SUMMARY:") + u"新闻\\; 联播\\, 特别\\\\版\\n第二行"_s.toUtf8(),
        QByteArray("LOCATION:") + u"CCTV-4（亚洲）"_s.toUtf8(),
        QByteArray("CATEGORIES:") + u"预订"_s.toUtf8(),
        QByteArray("DESCRIPTION:") + u"第1集\\n要闻\\; 更多"_s.toUtf8(),
        "BEGIN:VALARM",
        "ACTION:DISPLAY",
        QByteArray("DESCRIPTION:") + u"新闻\\; 联播\\, 特别\\\\版\\n第二行"_s.toUtf8(),
        "TRIGGER;RELATED=START:PT0S",
        "END:VALARM",
        "END:VEVENT",
        "END:VCALENDAR",
    };
    EXPECT_EQ(lines, expected);
}

struct AlarmCase {
    int leadMinutes;
    const char* trigger;
};

class ICalendarAlarm : public ::testing::TestWithParam<AlarmCase> {};

// The alarm comes when the reminder does: the lead before the start.
TEST_P(ICalendarAlarm, ComesTheLeadBeforeTheStart) {
    const CalendarEvent event{u"CCTV-1"_s, u"新闻联播"_s, u"预订"_s, 1783940400, 1783942200, {}};
    // The event is passed twice to check that each one carries its own alarm, hence two equal
    // triggers below.
    const QByteArrayList lines = unfolded(ICalendarWriter::write({event, event}, 1783900000, GetParam().leadMinutes));
    QByteArrayList triggers;
    for (const QByteArray& line : lines)
        if (line.startsWith("TRIGGER"))
            triggers.append(line);
    EXPECT_EQ(triggers, QByteArrayList(2, GetParam().trigger));
}

// The minus sign puts the alarm before the start. A lead of 60 stays in minutes as PT60M, and zero
// is written as PT0S without a sign.
INSTANTIATE_TEST_SUITE_P(Table, ICalendarAlarm,
                         ::testing::Values(AlarmCase{0, "TRIGGER;RELATED=START:PT0S"},
                                           AlarmCase{5, "TRIGGER;RELATED=START:-PT5M"},
                                           AlarmCase{60, "TRIGGER;RELATED=START:-PT60M"}));

TEST(ICalendar, LongLinesFoldAt75OctetsBetweenCharacters) {
    // Each character takes three octets, so 22 fit after the name (8 + 66 = 74) and a 23rd would
    // reach 77. A cut at exactly 75 would split one.
    const QByteArray line = "SUMMARY:" + QString(60, u'长').toUtf8(); // 8 + 180 octets
    const QByteArray folded = ICalendarWriter::foldLine(line);
    const QByteArrayList pieces = folded.split('\n');
    for (const QByteArray& piece : pieces) {
        // The line break is not counted: the split took the LF and the CR is subtracted here. A
        // continuation's leading space does count.
        EXPECT_LE(piece.size() - (piece.endsWith('\r') ? 1 : 0), 75) << piece.constData();
        // Each piece is valid UTF-8 on its own: no sequence is cut.
        EXPECT_EQ(QString::fromUtf8(piece).toUtf8(), piece);
    }
    QByteArray back = folded;
    back.replace("\r\n ", "");
    // The final CRLF survives the unfolding because no space follows it.
    EXPECT_EQ(back, line + "\r\n");
    EXPECT_EQ(ICalendarWriter::foldLine("SHORT"), QByteArray("SHORT\r\n"));
}

} // namespace
