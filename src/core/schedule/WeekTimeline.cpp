#include "core/schedule/WeekTimeline.h"

#include "core/platform/TextScan.h"

#include <QDateTime>

#include <limits>

namespace qarlin {

namespace {

constexpr std::int64_t secondsPerDay = 86400;
// Beyond this many days from the week base the calendar is not consulted any more.
constexpr std::int64_t calendarDayLimit = 3'000'000;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// The number a time field at `from` gives: two digits and no third read at once, anything else
// (blanks, signs, more digits) as the general scan reads it.
long timeField(QStringView time, qsizetype from) {
    const qsizetype size = time.size();
    if (from + 1 < size && isAsciiDigit(time[from]) && isAsciiDigit(time[from + 1]) &&
        (from + 2 == size || !isAsciiDigit(time[from + 2])))
        return (time[from].unicode() - u'0') * 10 + (time[from + 1].unicode() - u'0');
    return leadingNumber(time, from).value;
}

} // namespace

WeekTimeline::WeekTimeline(QTimeZone zone, std::int64_t weekBase)
    : m_zone(std::move(zone)), m_weekBase(weekBase), m_steadyFrom(std::numeric_limits<std::int64_t>::min()),
      m_steadyUntil(std::numeric_limits<std::int64_t>::max()) {
    const QDateTime base = QDateTime::fromSecsSinceEpoch(weekBase, m_zone);
    m_monday = base.date();
    if (m_zone.hasTransitions()) {
        const QTimeZone::OffsetData next = m_zone.nextTransition(base);
        if (next.atUtc.isValid())
            m_steadyUntil = next.atUtc.toSecsSinceEpoch();
        const QTimeZone::OffsetData previous = m_zone.previousTransition(base.addSecs(1));
        if (previous.atUtc.isValid())
            m_steadyFrom = previous.atUtc.toSecsSinceEpoch();
    }
}

std::int64_t WeekTimeline::calendarInstantAfter(std::int64_t span) const {
    const std::int64_t plain = m_weekBase + span;
    const std::int64_t days = floorDiv(span, secondsPerDay);
    if (days > calendarDayLimit || days < -calendarDayLimit)
        return plain;
    const std::int64_t secondOfDay = span - days * secondsPerDay;
    const QDate date = m_monday.addDays(days);
    const QDateTime local(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(secondOfDay * 1000)), m_zone);
    if (local.isValid())
        return local.toSecsSinceEpoch();
    // The wall-clock time falls into a gap (clocks put forward): count on from the day's start.
    return date.startOfDay(m_zone).toSecsSinceEpoch() + secondOfDay;
}

void WeekTimeline::computeStart(ProgramEntry& entry, int dayIndex, long& latestHour) const {
    const QStringView time = entry.timeText;
    if (time.size() < 3 || (time[2] != u':' && time[2] != u';'))
        return;
    const long hour = timeField(time, 0);
    const long minute = timeField(time, 3);
    const long second = (time.size() >= 8 && time[5] == u':') ? timeField(time, 6) : 0;
    entry.start = startAt(hour, minute, second, dayIndex, latestHour);
}

} // namespace qarlin
