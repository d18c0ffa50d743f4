/*
 * Answers what a channel has on the air at an instant and when a programme ends, from the timed
 * rows of its day lists. The constructor only checks whether the starts run in listing order; at
 * and endOf go through firstAfter, which sorts the rows on first use and searches a parallel array
 * of their starts. endOfRow walks forward from its row instead, as long as the listing is in
 * order. A stop from the week details can then bring the end forward.
 */
#include "core/schedule/OnAir.h"

#include "core/schedule/WeekDetails.h"

#include <algorithm>

namespace qarlin {

OnAir OnAir::at(const Channel& channel, std::int64_t instant) {
    return ChannelAirtimes(channel).at(instant);
}

ChannelAirtimes::ChannelAirtimes(const Channel& channel) : m_channel(channel) {
    std::int64_t latest = 0;
    for (const DayList& day : channel.days)
        for (const DayRow& entry : day) {
            if (!entry || entry->start == 0)
                continue;
            // Equal starts pass, so 100, 200, 200 is in order; a step back, as in 100, 200, 150,
            // sends endOfRow to the sorted search.
            if (entry->start < latest) {
                m_inOrder = false;
                return;
            }
            latest = entry->start;
        }
}

void ChannelAirtimes::sortRows() const {
    if (!m_rows.empty() || !m_starts.empty())
        return;
    for (int day = 0; day < daysPerWeek; ++day)
        for (const DayRow& entry : m_channel.days[static_cast<std::size_t>(day)])
            if (entry && entry->start != 0)
                m_rows.push_back(ChannelRow{entry.get(), day});
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [](const ChannelRow& a, const ChannelRow& b) { return a.entry->start < b.entry->start; });
    m_starts.reserve(m_rows.size());
    for (const ChannelRow& row : m_rows)
        m_starts.push_back(row.entry->start);
}

std::size_t ChannelAirtimes::firstAfter(std::int64_t instant) const {
    sortRows();
    // For starts 100, 200, 200, 300 and instant 200 this gives 3: index 2, the last of the equal
    // starts, is current and 300 is next. A result of 0 means no row has started, so callers must
    // rule it out before reading the row before it.
    return static_cast<std::size_t>(std::upper_bound(m_starts.begin(), m_starts.end(), instant) - m_starts.begin());
}

OnAir ChannelAirtimes::at(std::int64_t instant) const {
    // The first row that starts after the instant is the next one; the row before it is on the air.
    const std::size_t later = firstAfter(instant);
    OnAir air;
    if (later < m_rows.size())
        air.next = m_rows[later];
    if (later == 0)
        return air;
    const ChannelRow current = m_rows[later - 1];
    const std::optional<std::int64_t> stop = knownStop(current);
    if (stop && *stop <= instant)
        return air; // it has stopped; nothing is on until the next row
    air.current = current;
    if (stop && (!air.next || *stop < air.next.entry->start))
        air.stop = stop;
    return air;
}

std::optional<std::int64_t> ChannelAirtimes::knownStop(const ChannelRow& row) const {
    if (!m_channel.details)
        return std::nullopt;
    const std::optional<std::int64_t> stop = m_channel.details->stopOf(m_channel, row.dayIndex, *row.entry);
    // A stop at or before the row's own start counts as unknown, so the row then lasts until the
    // next start.
    return stop && *stop > row.entry->start ? stop : std::nullopt;
}

std::optional<std::int64_t> ChannelAirtimes::earlierEnd(const ChannelRow& row,
                                                        std::optional<std::int64_t> nextStart) const {
    const std::optional<std::int64_t> stop = knownStop(row);
    if (stop && (!nextStart || *stop < *nextStart))
        return stop;
    return nextStart;
}

std::optional<std::int64_t> ChannelAirtimes::endOf(std::int64_t start) const {
    const std::size_t later = firstAfter(start);
    const std::optional<std::int64_t> nextStart =
        later < m_starts.size() ? std::optional<std::int64_t>(m_starts[later]) : std::nullopt;
    if (later == 0 || m_starts[later - 1] != start)
        return nextStart;
    return earlierEnd(m_rows[later - 1], nextStart);
}

std::optional<std::int64_t> ChannelAirtimes::endOfRow(int dayIndex, std::size_t index) const {
    const ChannelRow row{m_channel.days[static_cast<std::size_t>(dayIndex)][index].get(), dayIndex};
    const std::int64_t start = row.entry->start;
    if (!m_inOrder)
        return earlierEnd(row, endOf(start));
    for (int day = dayIndex; day < daysPerWeek; ++day) {
        const DayList& list = m_channel.days[static_cast<std::size_t>(day)];
        // Only the row's own day begins past the index. The start must be strictly later, which
        // passes over rows sharing this start and untimed ones at 0.
        for (std::size_t i = day == dayIndex ? index + 1 : 0; i < list.size(); ++i)
            if (list[i] && list[i]->start > start)
                return earlierEnd(row, list[i]->start);
    }
    return earlierEnd(row, std::nullopt);
}

} // namespace qarlin
