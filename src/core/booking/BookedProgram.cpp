/*
 * Copies a booked row out into an entry of its own and hands out day names as ready-made strings.
 */
#include "core/booking/BookedProgram.h"

#include "core/platform/SharedTexts.h"

#include <array>

namespace qarlin {

// bookedDayNameView checks an index only against daysPerWeek, so a shorter table would be read
// past its end.
static_assert(texts::weekdayNames.size() == daysPerWeek);

EntryPtr BookedProgram::toEntry() const {
    return makeEntry(timeText.toString(), title.toString(), channelLabel.toString(), start, booked, bookedByRule);
}

QString bookedDayName(int dayIndex) {
    // Made once: a day name costs no allocation, however many rows are made.
    static const std::array<QString, daysPerWeek> names = [] {
        std::array<QString, daysPerWeek> made;
        for (std::size_t day = 0; day < made.size(); ++day)
            made[day] = texts::weekdayNames.at(day).toString();
        return made;
    }();
    if (dayIndex < 0 || dayIndex >= daysPerWeek)
        return {};
    return names[static_cast<std::size_t>(dayIndex)];
}

} // namespace qarlin
