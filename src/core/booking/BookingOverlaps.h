#pragma once

// BookingOverlaps: booked programmes that share air time, which a viewer cannot watch both of.
//
//   std::vector<BookedSpan> spans;  // BookedSpan::of(row) for booked-list rows
//   const auto partners = BookingOverlaps::find(spans);   // partners[i]: the spans i overlaps
//   const std::vector<bool> marked = BookingOverlaps::marks(spans);
//
// A programme lasts from its start until the channel's next row starts (OnAir). Two bookings
// overlap when they are different programmes (not the same channel and start: two rules may book
// one programme twice) and each starts before the other ends. A programme whose end the listings
// do not give (the channel's last row) counts as the moment of its start: it overlaps what is on
// the air then, and nothing is claimed beyond what the listings show.

#include "core/booking/BookedProgram.h"

#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qarlin {

struct BookedSpan {
    QStringView channel;
    std::int64_t start = 0;
    std::int64_t until = 0; // 0: not known

    static BookedSpan of(const BookedProgram& row) { return {row.channelLabel, row.start, row.until}; }
    // The first instant after the programme, as far as it is known.
    std::int64_t end() const { return until > start ? until : start + 1; }
};

class BookingOverlaps final {
public:
    static bool overlap(const BookedSpan& a, const BookedSpan& b);
    // For each span, the indices of the spans it overlaps, ascending.
    static std::vector<std::vector<std::size_t>> find(const std::vector<BookedSpan>& spans);
    // For each span, whether it overlaps any other (what a list marks), without the lists.
    static std::vector<bool> marks(const std::vector<BookedSpan>& spans);
};

} // namespace qarlin
