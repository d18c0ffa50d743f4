#include "core/booking/BookedProgram.h"

#include <array>

namespace qarlin {

QString bookedDayName(int dayIndex) {
    static constexpr std::array<const char16_t*, daysPerWeek> names{u"周一", u"周二", u"周三", u"周四",
                                                                    u"周五", u"周六", u"周日"};
    if (dayIndex < 0 || dayIndex >= daysPerWeek)
        return {};
    return QString::fromUtf16(names[static_cast<std::size_t>(dayIndex)]);
}

} // namespace qarlin
