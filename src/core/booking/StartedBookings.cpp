/*
 * Walks each channel's day lists once, testing a row's time and booking before it looks for
 * duplicates and, last, for the row's end. The airtimes and the starts already taken belong to one
 * channel, so equal starts on two channels both count. Sorting waits until the walk is over.
 */
#include "core/booking/StartedBookings.h"

#include "core/booking/BookedProgram.h"
#include "core/booking/ReminderRecord.h"
#include "core/schedule/ChannelCatalog.h"
#include "core/schedule/OnAir.h"

#include <algorithm>
#include <optional>

namespace qarlin {

namespace {

bool bookedByRules(const RuleList& rules, const ProgramEntry& entry, const Channel& channel) {
    return std::any_of(rules.begin(), rules.end(), [&](const BookingRule& rule) {
        // A rule with an empty program is passed over before matchRule runs, so it books nothing
        // here.
        return rule.use != 0 && !rule.program.isEmpty() && matchRule(rule, entry, channel);
    });
}

} // namespace

StartedBookings StartedBookings::find(const ChannelCatalog& catalog, const RuleList& rules, std::int64_t since,
                                      std::int64_t now, const ReminderRecord& record) {
    StartedBookings found;
    catalog.forEachChannel([&](const Channel& channel) {
        std::optional<ChannelAirtimes> airtimes; // sorted only for a channel with a started booking
        std::vector<std::int64_t> seen;          // starts taken on this channel (a row listed twice)
        for (int day = 0; day < daysPerWeek; ++day)
            for (const DayRow& entry : channel.days[static_cast<std::size_t>(day)]) {
                // The window is half open: with since 100 and now 200, a start of 100 counts and
                // 200 does not. A start of 0 is skipped whatever `since` is.
                if (!entry || entry->start == 0 || entry->start < since || entry->start >= now)
                    continue;
                if (!entry->isBookedByUser() && !bookedByRules(rules, *entry, channel))
                    continue;
                // The start alone identifies a programme within its channel, so a second row with
                // the same start is dropped even if its title differs.
                if (std::find(seen.begin(), seen.end(), entry->start) != seen.end() ||
                    record.holds(channel.displayName, entry->start))
                    continue;
                seen.push_back(entry->start);
                if (!airtimes)
                    airtimes.emplace(channel);
                // With now 200, an end of 200 goes to `ended` and 201 to `onAir`; without an end,
                // 0 is stored and the booking stays in `onAir`.
                const std::optional<std::int64_t> end = airtimes->endOf(entry->start);
                StartedBooking booking{channel.displayName, bookedDayName(day) + u' ' + entry->timeText.toString(),
                                       entry->title.toString(), entry->start, end.value_or(0)};
                (end && *end <= now ? found.ended : found.onAir).push_back(std::move(booking));
            }
    });
    const auto byStart = [](const StartedBooking& a, const StartedBooking& b) { return a.start < b.start; };
    // A stable sort keeps the order of the walk among equal starts.
    std::stable_sort(found.onAir.begin(), found.onAir.end(), byStart);
    std::stable_sort(found.ended.begin(), found.ended.end(), byStart);
    return found;
}

} // namespace qarlin
