#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace qarlin {

// One booked programme as a calendar event.
struct CalendarEvent {
    QString channel;
    QString title;
    QString category; // "预订" for a user booking, else the rule's name
    std::int64_t start = 0;
    std::int64_t end = 0;
    QString description; // the programme's sub-title and description; no DESCRIPTION when empty
};

// Writes events as an iCalendar object (RFC 5545): one VEVENT each with the UID
// "<start in UTC>-<channel, percent-encoded>@qarlin" (stable for a channel and start), DTSTART and
// DTEND in UTC, SUMMARY, LOCATION, CATEGORIES, DESCRIPTION where there is one, and a display alarm `leadMinutes` before
// the start (the reminder lead; at the start for 0). Text is escaped, lines end with CRLF and are folded at 75 octets
// without splitting a UTF-8 sequence.
class ICalendarWriter final {
public:
    static constexpr char bookingCategory[] = "预订";

    static QByteArray write(const std::vector<CalendarEvent>& events, std::int64_t stamp, int leadMinutes);
    // The alarm's TRIGGER line: "TRIGGER;RELATED=START:-PT5M", or PT0S at the start.
    static QByteArray alarmTrigger(int leadMinutes);

    // ";", ",", "\" and line breaks escaped as TEXT values want them.
    static QString escapeText(const QString& text);
    // A content line folded at 75 octets, each piece ended with CRLF.
    static QByteArray foldLine(const QByteArray& line);
    static QString uid(const CalendarEvent& event);
};

} // namespace qarlin
