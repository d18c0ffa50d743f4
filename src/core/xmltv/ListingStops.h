#pragma once

#include "core/schedule/ChannelCatalog.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace qarlin {

// Where a programme of the listings ends, as far as the exports say: at its stop where the week's
// details know it, but no later than the start of the next timed row of the same day. The last
// row of a day without a known stop has no known end.
class ListingStops final {
public:
    // The start of the first timed row after `index` in the day list.
    static std::optional<std::int64_t> nextStart(const DayList& day, std::size_t index);
    // The end of the row at `index` of the channel's day list `dayIndex`.
    static std::optional<std::int64_t> stopOfRow(const Channel& channel, int dayIndex, std::size_t index);
    // The end of the channel's timed row that starts at `start`; nothing when no row starts then
    // or it has no known end.
    static std::optional<std::int64_t> stopOf(const Channel& channel, std::int64_t start);
};

} // namespace qarlin
