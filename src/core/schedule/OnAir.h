#pragma once

// OnAir: which programme of a channel is on the air at an instant, and until when.
//
//   const OnAir air = OnAir::at(channel, now);
//   if (air.current) show(air.current.entry->title, air.current.dayIndex);
//   if (const std::optional<std::int64_t> until = air.until()) ...   // its stop, or the next row's start
//
//   const ChannelAirtimes times(channel);          // for many questions about one channel
//   std::optional<std::int64_t> end = times.endOf(row.start);
//
// A programme is on the air from its start until the channel's next row starts. At an instant
// that is the timed row (start not 0) with the latest start at or before it; among equal starts
// the last in listing order (day, then file order), the row a programme list shows at its top.
// It ends where the next row begins: the earliest start after it, the first in listing order
// among equal starts, on whichever day that row is listed. The channel's last row has no known
// end. Where the channel's week details know a programme's stop (WeekDetails), it ends there
// if that comes before the next row: past its stop it is not on the air, and until the next row
// starts nothing is. Rows are pointers into the channel's day lists: good while those lists are unchanged, and
// a ChannelAirtimes is for one thread at a time.

#include "core/schedule/ChannelCatalog.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace qarlin {

// A timed row of a channel and the day of the listing it stands in.
struct ChannelRow {
    const ProgramEntry* entry = nullptr;
    int dayIndex = 0;

    explicit operator bool() const { return entry != nullptr; }
};

struct OnAir {
    ChannelRow current; // empty before the channel's first row
    ChannelRow next;    // empty after the channel's last row
    // The known stop of `current` where it comes before `next` starts.
    std::optional<std::int64_t> stop;

    // When what is on the air (`current`, or nothing) ends: its known stop, else the start of
    // `next`; nothing when neither is known.
    std::optional<std::int64_t> until() const {
        if (stop)
            return stop;
        return next ? std::optional<std::int64_t>(next.entry->start) : std::nullopt;
    }

    static OnAir at(const Channel& channel, std::int64_t instant);
};

// One channel's rows ready for many OnAir questions. Listings nearly always list their rows in
// start order; then a row's end is the next later start in listing order, found a step or two
// after the row. Rows out of order are sorted once and searched.
class ChannelAirtimes final {
public:
    explicit ChannelAirtimes(const Channel& channel);

    OnAir at(std::int64_t instant) const;
    // When the programme that starts at `start` leaves the air: at(start).until().
    std::optional<std::int64_t> endOf(std::int64_t start) const;
    // The same for the row at `index` of the day list `dayIndex`, in a walk over the listings.
    std::optional<std::int64_t> endOfRow(int dayIndex, std::size_t index) const;

private:
    // Every timed row in start order, stable (listing order among equal starts), with its start.
    void sortRows() const;
    std::size_t firstAfter(std::int64_t instant) const;
    // The row's stop as the week's details give it.
    std::optional<std::int64_t> knownStop(const ChannelRow& row) const;
    // The earlier of the next row's start and the row's known stop.
    std::optional<std::int64_t> earlierEnd(const ChannelRow& row, std::optional<std::int64_t> nextStart) const;

    const Channel& m_channel;
    bool m_inOrder = true;
    mutable std::vector<ChannelRow> m_rows;
    mutable std::vector<std::int64_t> m_starts;
};

} // namespace qarlin
