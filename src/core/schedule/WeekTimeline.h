#pragma once

#include "core/schedule/ProgramEntry.h"

#include <QDate>
#include <QStringView>
#include <QTimeZone>

#include <cstdint>

namespace qarlin {

// Start times within one listing week. A programme's start is the local wall-clock instant of
// its day and time, counted from the week's Monday 00:00 with spans normalised (hour 25 is the
// next day's 01:00). Where the zone's offset stays the same this is plain span arithmetic from
// the week base; across a daylight-saving change it still names the time the listing gives.
class WeekTimeline final {
public:
    WeekTimeline(QTimeZone zone, std::int64_t weekBase);

    std::int64_t weekBase() const { return m_weekBase; }

    // The instant of the week's Monday 00:00 local time plus `span` seconds of wall-clock time.
    std::int64_t instantAfter(std::int64_t span) const {
        const std::int64_t plain = m_weekBase + span;
        return plain >= m_steadyFrom && plain < m_steadyUntil ? plain : calendarInstantAfter(span);
    }

    // Sets `entry.start` from its time text for a row of the section `dayIndex`, and raises
    // `latestHour` (the largest hour seen so far in the section) when the row's hour exceeds it.
    // Rows whose time text has no colon or semicolon third keep start 0.
    void computeStart(ProgramEntry& entry, int dayIndex, long& latestHour) const;

    // The start of a row at hour:minute:second in the section `dayIndex`: a row whose hour is
    // below the section's latest so far belongs to the next day (past midnight). Raises
    // `latestHour` as computeStart does.
    std::int64_t startAt(long hour, long minute, long second, int dayIndex, long& latestHour) const {
        constexpr std::int64_t secondsPerDay = 86400;
        const std::int64_t dayOffset = dayIndex + (hour < latestHour ? 1 : 0);
        if (hour > latestHour)
            latestHour = hour;
        return instantAfter(dayOffset * secondsPerDay + std::int64_t{hour} * 3600 + std::int64_t{minute} * 60 + second);
    }

private:
    // instantAfter where the zone's offset may change within the span: asks the calendar.
    std::int64_t calendarInstantAfter(std::int64_t span) const;

    QTimeZone m_zone;
    std::int64_t m_weekBase;
    QDate m_monday;
    // The instants between which the zone keeps the week base's offset.
    std::int64_t m_steadyFrom;
    std::int64_t m_steadyUntil;
};

} // namespace qarlin
