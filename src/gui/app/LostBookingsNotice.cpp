/*
 * Builds the warning as one string, with the full count in its heading and a line per listed
 * booking, and shows it in a box.
 */
#include "gui/app/LostBookingsNotice.h"

#include "gui/MessageBoxes.h"

#include "core/booking/BookedProgram.h"
#include "core/platform/SharedTexts.h"

using namespace Qt::StringLiterals;

namespace qarlin::gui {

QString LostBookingsNotice::text(const std::vector<HeldBooking>& lost) {
    QString text = u"新的节目表中找不到以下%1个预订的节目，预订原样保留："_s.arg(lost.size());
    const std::size_t listed = std::min(lost.size(), static_cast<std::size_t>(listedAtMost));
    for (std::size_t i = 0; i < listed; ++i) {
        const HeldBooking& booking = lost[i];
        text += u'\n' + booking.place.channel + u' ' + bookedDayName(booking.place.dayIndex) + u' ' +
                booking.place.time + u' ' + booking.title;
    }
    // With 12 lost, 10 are listed and this line counts the other 2; with exactly 10 it is left
    // out.
    if (lost.size() > listed)
        text += u"\n……另有%1个"_s.arg(lost.size() - listed);
    return text;
}

void LostBookingsNotice::show(MessageBoxes& boxes, QWidget* owner, const std::vector<HeldBooking>& lost) {
    // Without this, an update that lost nothing would still open a box, counting 0.
    if (lost.empty())
        return;
    boxes.show(owner, text(lost), texts::productName.toString(), MessageBoxes::Icon::Warning,
               MessageBoxes::Buttons::Ok);
}

} // namespace qarlin::gui
