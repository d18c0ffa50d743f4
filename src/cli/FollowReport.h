#pragma once

#include "cli/Console.h"
#include "core/booking/BookingFollower.h"

#include <QJsonObject>

namespace qarlin::cli {

// What became of the single bookings when an update or an import replaced their week: the ones
// that followed their programme to another time, and the ones whose programme is gone (left in
// tv.qdx as they were).
class FollowReport final {
public:
    // A line per moved booking, then the lost ones under one heading; nothing when neither.
    static void print(const Console& console, const BookingFollower::Outcome& outcome);
    // "followed": [{channel, day, time, to, title}], "lost": [{channel, day, time, title}];
    // days count 1 (Monday) to 7.
    static void addTo(QJsonObject& document, const BookingFollower::Outcome& outcome);
};

} // namespace qarlin::cli
