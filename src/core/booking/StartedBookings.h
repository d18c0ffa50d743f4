#pragma once

// StartedBookings: the booked programmes that began in a span of time, split into those still on
// the air and those that have ended. The booked list holds only programmes that start later than
// now, so this reads the listings: a hand booking by its mark, a rule booking by running the
// active rules over the programmes that have started (the rule pass never marks those).
//
//   const StartedBookings started = StartedBookings::find(catalog, rules, since, now, record);
//   for (const StartedBooking& b : started.onAir) ...      // started, the next row not yet
//   for (const StartedBooking& b : started.ended) ...
//
// A programme is on the air until the channel's next row starts (OnAir); one that `record`
// holds was reminded already and is left out. Each programme comes once, however many rules and
// marks book it, in start order and among equal starts in catalog order. Reads the catalog on
// the thread that owns it.

#include "core/booking/BookingRule.h"
#include "core/platform/NotificationScheduler.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace qarlin {

class ChannelCatalog;
class ReminderRecord;

// Channel, day and time, title, start and end (`until`, 0 when no row follows).
using StartedBooking = RemindedProgramme;

struct StartedBookings {
    std::vector<StartedBooking> onAir;
    std::vector<StartedBooking> ended;

    bool empty() const { return onAir.empty() && ended.empty(); }

    // Booked programmes with `since` <= start < `now`.
    static StartedBookings find(const ChannelCatalog& catalog, const RuleList& rules, std::int64_t since,
                                std::int64_t now, const ReminderRecord& record);
};

} // namespace qarlin
