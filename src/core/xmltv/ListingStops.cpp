/*
 * Finds a programme's end by scanning the channel's day lists for the first row at its start, then
 * the rest of that day for a later start.
 */
#include "core/xmltv/ListingStops.h"

namespace qarlin {

std::optional<std::int64_t> ListingStops::nextStart(const DayList& day, std::size_t index) {
    // With starts 100, 0, 100, 160, index 0 gives 160: untimed rows (0) and equal starts are
    // passed over.
    for (std::size_t next = index + 1; next < day.size(); ++next)
        if (day[next]->start != 0 && day[next]->start > day[index]->start)
            return day[next]->start;
    return std::nullopt;
}

std::optional<std::int64_t> ListingStops::stopOf(const Channel& channel, std::int64_t start) {
    for (const DayList& day : channel.days)
        for (std::size_t i = 0; i < day.size(); ++i)
            if (day[i]->start == start && day[i]->start != 0)
                return nextStart(day, i);
    return std::nullopt;
}

} // namespace qarlin
