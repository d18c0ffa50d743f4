#include "core/booking/BookedProgram.h"

#include <array>

namespace qarlin {

EntryPtr BookedProgram::toEntry() const {
    return makeEntry(timeText, title, channelLabel, start, booked, bookedByRule);
}

QString bookedDayName(int dayIndex) {
    // Literals: a day name costs no allocation, however many rows are made.
    static const std::array<QString, daysPerWeek> names{
        QStringLiteral("周一"), QStringLiteral("周二"), QStringLiteral("周三"), QStringLiteral("周四"),
        QStringLiteral("周五"), QStringLiteral("周六"), QStringLiteral("周日")};
    if (dayIndex < 0 || dayIndex >= daysPerWeek)
        return {};
    return names[static_cast<std::size_t>(dayIndex)];
}

} // namespace qarlin
