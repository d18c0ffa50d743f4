#pragma once

#include "core/booking/BookingFollower.h"

#include <QString>

#include <vector>

class QWidget;

namespace qarlin::gui {

class MessageBoxes;

// The one message box after an update that names the single bookings whose programme the new
// listings no longer hold (BookingFollower's lost ones): they stay in "tv.qdx" as they were, so
// the user can book the programme again where it went.
class LostBookingsNotice final {
public:
    // More lines would make the box taller than the screen; the rest are counted.
    static constexpr int listedAtMost = 10;

    // "新的节目表中找不到以下2个预订的节目，预订原样保留：" and a line per booking
    // ("CCTV-1 周四 20:30 天气预报").
    static QString text(const std::vector<HeldBooking>& lost);
    // Shows the box over `owner` when any booking was lost; nothing otherwise.
    static void show(MessageBoxes& boxes, QWidget* owner, const std::vector<HeldBooking>& lost);
};

} // namespace qarlin::gui
