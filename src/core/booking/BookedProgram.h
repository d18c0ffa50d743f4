#pragma once

// BookedProgram: one row of the booked list, an independent copy of a listing entry.
//
//   row.timeText == u"周一 19:00"; row.channelLabel == u"CCTV-1"; row.bookedByRule == 1
//
// It has the shape of a ProgramEntry (and is one, so list controls that draw entries draw rows
// too), plus an id that no other row of the program's run ever gets: the reminder service tells
// rows apart by id, never by address.

#include "core/schedule/ProgramEntry.h"

#include <QString>

#include <cstdint>

namespace qarlin {

struct BookedProgram : ProgramEntry {
    std::uint64_t id = 0;
};

// "周一" … "周日" for day index 0 … 6; empty outside.
QString bookedDayName(int dayIndex);

} // namespace qarlin
