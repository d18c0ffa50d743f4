#pragma once

// BookedProgram: one row of the booked list, a copy of a listing entry's fields.
//
//   row.timeText == u"周一 19:00"; row.channelLabel == u"CCTV-1"; row.bookedByRule == 1
//
// Its texts are views of characters the booked list owns (BookedTexts), never of the listing it
// was copied from, so it outlives the listing (the reminder thread reads rows while the GUI
// reloads listings). A row the list holds stays valid until the list removes it; a row of a
// BookedSnapshot as long as the snapshot. A QString taken from a text copies it and may outlive
// both. Besides an entry's fields it carries an id that no other row of the program's run ever
// gets: the reminder service tells rows apart by id, never by address. List controls that draw
// entries draw a row through `toEntry`. Its end, `until`, is read from the listings when the row
// is made.

#include "core/platform/SharedTexts.h"
#include "core/schedule/ProgramEntry.h"

#include <QString>

#include <cstdint>

namespace qarlin {

// An entry's fields (texts as views of the list's characters, marks, start), the row's id, and
// when the programme leaves the air (OnAir).
struct BookedProgram : ProgramEntry {
    std::uint64_t id = 0;
    std::int64_t until = 0; // the start of the channel's next row; 0 when no row follows

    // An entry of its own with copies of the row's texts, and its marks.
    EntryPtr toEntry() const;
};

// "周一" … "周日" for day index 0 … 6; empty outside.
QString bookedDayName(int dayIndex);
inline QStringView bookedDayNameView(int dayIndex) {
    if (dayIndex < 0 || dayIndex >= daysPerWeek)
        return {};
    return texts::weekdayNames[static_cast<std::size_t>(dayIndex)];
}

} // namespace qarlin
