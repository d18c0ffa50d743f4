#pragma once

// BookingFollower: single bookings follow their programme when a revised edition of their week
// replaces the installed one (an update or an import).
//
//   BookingFollower held(catalog, weekKey);     // before the week's rows are replaced
//   ... install the new edition, load it, apply the file's user part (BookingsFile) ...
//   const BookingFollower::Outcome outcome = held.follow(catalog, weekKey);
//   file.saveBookings(catalog, rules, outcome.vacated());
//
// The bookings file records a single booking by channel, day and time only, so the title it was
// made for is taken from the row it stood on before that row goes. Afterwards a booking whose
// row is gone (no row at that time with that title) moves to the row of the same title on the
// same channel and day whose start is nearest, at most `reachSecs` away either way; of two equally
// near, the earlier one, so the programme is not joined late. A booking with no such row is
// left as the file holds it and reported as lost.

#include "core/booking/BookingsFile.h"
#include "core/schedule/ChannelCatalog.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace qarlin {

// A single booking as it stood on the rows of the week being replaced.
struct HeldBooking {
    BookingsFile::StoredBooking place;
    QString title;
    std::int64_t start = 0;
};

class BookingFollower final {
public:
    static constexpr std::int64_t reachSecs = 3 * 60 * 60;

    struct Move {
        HeldBooking from;
        QString toTime; // the new row's time as the file stores it
    };
    struct Outcome {
        std::vector<Move> moved;
        std::vector<HeldBooking> lost;
        // The places the moved bookings left, which a save must not keep (BookingsFile::saveBookings).
        std::vector<BookingsFile::StoredBooking> vacated() const;
    };

    BookingFollower() = default;
    // Holds the user bookings on `catalog`'s rows, which belong to the week `weekKey`.
    BookingFollower(const ChannelCatalog& catalog, QString weekKey);

    const std::vector<HeldBooking>& held() const { return m_held; }
    const QString& weekKey() const { return m_weekKey; }

    // Moves the held bookings whose rows are gone from `catalog` (now the rows of the week
    // `weekKey`, with the file's user part applied): the row at the old time loses its booked
    // mark, the followed row gains it. Nothing happens for another week's rows.
    Outcome follow(ChannelCatalog& catalog, const QString& weekKey) const;

private:
    std::vector<HeldBooking> m_held;
    QString m_weekKey;
};

} // namespace qarlin
