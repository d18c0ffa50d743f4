// The booking page with a few rules and the booked list of a sample week.
#include "SampleWeekWriter.h"
#include "Scenes.h"
#include "gui/BookingsChangedFlag.h"
#include "gui/MessageBoxes.h"
#include "gui/booking/BookingPage.h"
#include "gui/controls/CheckListBoxEx.h"
#include "gui/preview/ProgramListBox.h"

#include "core/booking/BookedList.h"
#include "core/booking/ReminderService.h"
#include "core/platform/NotificationScheduler.h"
#include "core/platform/WakeEvent.h"
#include "core/schedule/ChannelCatalog.h"
#include "core/schedule/ListingLoader.h"
#include "core/schedule/ScheduleStore.h"

#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace qarlin::gui::gallery {

namespace {

class PlainFlag final : public BookingsChangedFlag {
public:
    bool bookingsChanged() const override { return false; }
    void clearBookingsChanged() override {}
    bool bookingsUnsaved() const override { return false; }
    void clearBookingsUnsaved() override {}
};

} // namespace

void renderBookingPage(Gallery& gallery, const ScreenScale& scale) {
    const GalleryClock clock(u"2011-04-13 12:00"_s);
    QTemporaryDir data;
    const ScheduleStore store(data.path(), clock);
    if (!tools::SampleWeekWriter(QDate(2011, 4, 11)).writeAll(data.filePath(u"programs/2011-4-11"_s))) {
        QTextStream(stderr) << "cannot write the sample week" << Qt::endl;
        return;
    }
    ChannelCatalog catalog;
    ListingLoader(store, clock.timeZone()).loadAllListings(catalog);

    BookedList bookedList(catalog, clock);
    WakeEvent wake;
    SilentScheduler scheduler;
    ReminderService reminders(bookedList, clock, scheduler, wake, {});
    PlainFlag flag;
    QtMessageBoxes boxes;
    BookingPage page(catalog, bookedList, reminders, flag, boxes, scale);
    page.setRules({
        BookingRule{u"新闻"_s, u"新闻联播"_s, u"18:00"_s, u"20:00"_s, {}, 1},
        BookingRule{u"体育&足球"_s, u"足球"_s, {}, {}, u"CCTV-5"_s, 1},
        BookingRule{u"电影"_s, u"电影"_s, {}, {}, {}, 0},
        BookingRule{u"预订4"_s, {}, {}, {}, {}, 1},
    });
    page.rebuildBookedList();
    page.bookedListBox()->setCurrentSelection(2);
    // The lists lay out their scroll bars in posted steps: let them settle before the picture.
    page.show();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    gallery.save(page, u"booking-page"_s, scale, page.programEdit());

    // Wider and taller, as in a larger frame: the fields keep to the right edge, the rule list and
    // the booked list grow; the second rule shown, and the second booked row, which shares its
    // air time with the first, selected.
    page.resize(page.size() + QSize(scale.scaleX(120), scale.scaleY(90)));
    page.ruleList()->setCurrentRow(1);
    page.bookedListBox()->setCurrentSelection(1);
    gallery.save(page, u"booking-page-wide"_s, scale, page.ruleList());
}

} // namespace qarlin::gui::gallery
