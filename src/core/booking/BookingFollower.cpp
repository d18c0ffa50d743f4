/*
 * Carries single bookings across a replacement of the week's rows. The constructor takes title,
 * start and stored place from the old rows. Then follow looks each place up in the new rows and
 * leaves the booking alone, moves it or reports it lost. It has to run after the file's bookings
 * are applied, because it corrects marks that were set by time alone.
 */
#include "core/booking/BookingFollower.h"

#include <algorithm>
#include <cstdlib>

namespace qarlin {

namespace {

// The row of `title` on `day` nearest to `start`, within the reach; the earlier of two as near.
ProgramEntry* nearestRow(const DayList& day, const HeldBooking& booking) {
    ProgramEntry* best = nullptr;
    std::int64_t bestDistance = 0;
    for (const DayRow& entry : day) {
        if (!entry || !entry->isBookable() || entry->title != booking.title)
            continue;
        const std::int64_t distance = std::llabs(entry->start - booking.start);
        // The limit is inclusive: a row exactly 10800 seconds away still qualifies.
        if (distance > BookingFollower::reachSecs)
            continue;
        // With a booking at 20:00 and rows at 19:00 and 21:00, both are 3600 seconds away and
        // 19:00 wins, whatever order the rows come in.
        if (best == nullptr || distance < bestDistance || (distance == bestDistance && entry->start < best->start)) {
            best = entry.get();
            bestDistance = distance;
        }
    }
    return best;
}

} // namespace

// Without this list, a save would take an old place that no longer has a row for an unplaced
// booking and write it back.
std::vector<BookingsFile::StoredBooking> BookingFollower::Outcome::vacated() const {
    std::vector<BookingsFile::StoredBooking> places;
    places.reserve(moved.size());
    for (const Move& move : moved)
        places.push_back(move.from.place);
    return places;
}

BookingFollower::BookingFollower(const ChannelCatalog& catalog, QString weekKey) : m_weekKey(std::move(weekKey)) {
    catalog.forEachChannel([this](const Channel& channel) {
        for (int day = 0; day < daysPerWeek; ++day)
            for (const DayRow& entry : channel.days[static_cast<std::size_t>(day)]) {
                if (!entry || !entry->isBookedByUser())
                    continue;
                // Cut to 8 characters as in the file, because rowOf compares exactly that much
                // when follow looks the place up.
                BookingsFile::StoredBooking place{channel.displayName, day, entry->timeText.left(8).toString()};
                // The file places a booking on the first row of its time; a second is no booking of its own.
                const bool known = std::any_of(m_held.begin(), m_held.end(),
                                               [&place](const HeldBooking& held) { return held.place == place; });
                if (!known)
                    m_held.push_back({std::move(place), entry->title, entry->start});
            }
    });
}

BookingFollower::Outcome BookingFollower::follow(ChannelCatalog& catalog, const QString& weekKey) const {
    Outcome outcome;
    if (weekKey != m_weekKey)
        return outcome;
    std::vector<ProgramEntry*> left;
    std::vector<ProgramEntry*> joined;
    for (const HeldBooking& booking : m_held) {
        Channel* channel = catalog.findChannel(booking.place.channel);
        if (channel == nullptr) {
            outcome.lost.push_back(booking);
            continue;
        }
        ProgramEntry* old = BookingsFile::rowOf(*channel, booking.place.dayIndex, booking.place.time);
        // The programme is still in its place, so its booking counts as neither moved nor lost.
        if (old != nullptr && old->title == booking.title)
            continue;
        ProgramEntry* target = nearestRow(channel->days[static_cast<std::size_t>(booking.place.dayIndex)], booking);
        if (target == nullptr) {
            outcome.lost.push_back(booking);
            continue;
        }
        // Another programme has taken the old time, and applying the file may have marked it.
        if (old != nullptr)
            left.push_back(old);
        joined.push_back(target);
        outcome.moved.push_back({booking, target->timeText.left(8).toString()});
    }
    // All marks come off before any goes on: two programmes that swapped times keep both bookings.
    for (ProgramEntry* row : left)
        if (row->isBookedByUser())
            row->booked = 0;
    for (ProgramEntry* row : joined) {
        // Clearing bookedByRule makes this a booking of the user's own, which the save writes out.
        row->booked = 1;
        row->bookedByRule = 0;
    }
    return outcome;
}

} // namespace qarlin
