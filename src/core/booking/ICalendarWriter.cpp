/*
 * Turns a list of events into one calendar document held in memory. Each text value is escaped
 * first, then encoded as UTF-8, and the finished line is folded last, so the octet limit counts
 * the added backslashes too. No state is kept between calls; the caller passes in the stamp and
 * the alarm lead.
 */
#include "core/booking/ICalendarWriter.h"

#include <QDateTime>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace qarlin {

namespace {

constexpr qsizetype maxOctets = 75;

QByteArray utcText(std::int64_t instant) {
    return QDateTime::fromSecsSinceEpoch(instant, Qt::UTC).toString(u"yyyyMMdd'T'HHmmss'Z'"_s).toLatin1();
}

} // namespace

QString ICalendarWriter::escapeText(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        // Characters are handled one at a time, so an added backslash is not escaped again: "a;b"
        // becomes "a\;b". With CR dropped, a CRLF pair yields a single "\n".
        if (c == u'\\' || c == u';' || c == u',')
            result += u'\\' + QString(c);
        else if (c == u'\n')
            result += u"\\n"_s;
        else if (c == u'\r' || (c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7F)
            continue; // control characters have no place in a TEXT value
        else
            result += c;
    }
    return result;
}

QByteArray ICalendarWriter::foldLine(const QByteArray& line) {
    QByteArray result;
    qsizetype from = 0;
    qsizetype room = maxOctets;
    while (line.size() - from > room) {
        // The loop condition keeps cut below line.size(), so line[cut] is a valid read. A 100-byte
        // ASCII line gives 75 bytes, then a blank and the last 25; exactly 75 bytes stay whole.
        qsizetype cut = from + room;
        // Back off to the first byte of a UTF-8 sequence.
        while (cut > from && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
            --cut;
        result += line.mid(from, cut - from) + "\r\n ";
        from = cut;
        room = maxOctets - 1; // the leading blank of a continuation counts
    }
    result += line.mid(from) + "\r\n";
    return result;
}

QString ICalendarWriter::uid(const CalendarEvent& event) {
    // Percent-encoding leaves only ASCII, so fromLatin1 loses nothing and escapeText later finds
    // nothing to change.
    return QString::fromLatin1(utcText(event.start)) + u'-' +
           QString::fromLatin1(QUrl::toPercentEncoding(event.channel)) + u"@qarlin"_s;
}

QByteArray ICalendarWriter::alarmTrigger(int leadMinutes) {
    // A negative lead counts as 0; 90 minutes stay PT90M, with no hours split off.
    if (leadMinutes <= 0)
        return "TRIGGER;RELATED=START:PT0S";
    return "TRIGGER;RELATED=START:-PT" + QByteArray::number(leadMinutes) + 'M';
}

QByteArray ICalendarWriter::write(const std::vector<CalendarEvent>& events, std::int64_t stamp, int leadMinutes) {
    QByteArray out;
    const auto line = [&out](const QByteArray& text) { out += foldLine(text); };
    line("BEGIN:VCALENDAR");
    line("VERSION:2.0");
    line("PRODID:-//Qarlin//qarlin-cli//ZH");
    line("CALSCALE:GREGORIAN");
    for (const CalendarEvent& event : events) {
        line("BEGIN:VEVENT");
        line("UID:" + escapeText(uid(event)).toUtf8());
        line("DTSTAMP:" + utcText(stamp));
        line("DTSTART:" + utcText(event.start));
        line("DTEND:" + utcText(event.end));
        line("SUMMARY:" + escapeText(event.title).toUtf8());
        line("LOCATION:" + escapeText(event.channel).toUtf8());
        line("CATEGORIES:" + escapeText(event.category).toUtf8());
        if (!event.description.isEmpty())
            line("DESCRIPTION:" + escapeText(event.description).toUtf8());
        line("BEGIN:VALARM");
        line("ACTION:DISPLAY");
        line("DESCRIPTION:" + escapeText(event.title).toUtf8());
        line(alarmTrigger(leadMinutes));
        line("END:VALARM");
        line("END:VEVENT");
    }
    line("END:VCALENDAR");
    return out;
}

} // namespace qarlin
