#pragma once

// BookedProgram: one row of the booked list, an independent copy of a listing entry.
//
//   row.timeText == u"周一 19:00"; row.channelLabel == u"CCTV-1"; row.bookedByRule == 1
//
// It owns its texts, so it outlives the listing it was copied from (the reminder thread reads
// rows while the GUI reloads listings). It carries an entry's fields, plus an id that no other
// row of the program's run ever gets: the reminder service tells rows apart by id, never by
// address. List controls that draw entries draw a row through `toEntry`.

#include "core/schedule/ProgramEntry.h"

#include <QString>

#include <cstdint>

namespace qarlin {

struct BookedProgram {
    QString timeText;
    QString title;
    QString channelLabel;
    std::int32_t booked = 0;
    std::int32_t bookedByRule = 0;
    std::int64_t start = 0;
    std::uint64_t id = 0;

    bool isBookedFrom(std::int64_t nowSecs) const { return qarlin::isBookedFrom(*this, nowSecs); }

    // An entry of its own with the row's texts and marks.
    EntryPtr toEntry() const;
};

// "周一" … "周日" for day index 0 … 6; empty outside.
QString bookedDayName(int dayIndex);

} // namespace qarlin
