/*
 * Works out when a listing ends: stopOf() finds its row by start time, and stopOfRow() weighs the
 * stop known from the channel's details against the next later start of the same day.
 */
#include "core/xmltv/ListingStops.h"

#include "core/schedule/WeekDetails.h"

namespace qarlin {

std::optional<std::int64_t> ListingStops::nextStart(const DayList& day, std::size_t index) {
    // Rows starting at 0 or no later than this one are skipped: after 100, the starts 0, 100, 160
    // give 160.
    for (std::size_t next = index + 1; next < day.size(); ++next)
        if (day[next]->start != 0 && day[next]->start > day[index]->start)
            return day[next]->start;
    return std::nullopt;
}

std::optional<std::int64_t> ListingStops::stopOfRow(const Channel& channel, int dayIndex, std::size_t index) {
    const DayList& day = channel.days[static_cast<std::size_t>(dayIndex)];
    const std::optional<std::int64_t> next = nextStart(day, index);
    const std::optional<std::int64_t> known =
        channel.details ? channel.details->stopOf(channel, dayIndex, *day[index]) : std::nullopt;
    // With start 100 and next 160, a known 150 is used, but 170 yields 160. Without a next row,
    // any known stop after the start counts.
    if (known && *known > day[index]->start && (!next || *known < *next))
        return known;
    return next;
}

std::optional<std::int64_t> ListingStops::stopOf(const Channel& channel, std::int64_t start) {
    for (int dayIndex = 0; dayIndex < daysPerWeek; ++dayIndex) {
        const DayList& day = channel.days[static_cast<std::size_t>(dayIndex)];
        for (std::size_t i = 0; i < day.size(); ++i)
            if (day[i]->start == start && day[i]->start != 0)
                return stopOfRow(channel, dayIndex, i);
    }
    return std::nullopt;
}

} // namespace qarlin
