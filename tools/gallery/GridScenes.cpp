// The window "节目表格" over a generated week: today at noon with bookings of every kind and the
// now line, and a later day scrolled to the evening with a long title's cell chosen.
#include "SampleWeekWriter.h"
#include "Scenes.h"
#include "gui/grid/ProgrammeGridView.h"
#include "gui/grid/ProgrammeGridWindow.h"

#include "core/schedule/ChannelCatalog.h"
#include "core/schedule/ListingLoader.h"
#include "core/schedule/ScheduleStore.h"

#include <QTemporaryDir>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace qarlin::gui::gallery {

namespace {

// The marks of every kind on today's rows of the first channels: one on the air (started), later
// ones booked by the user and by a rule.
void bookSome(ChannelCatalog& catalog, int day, std::int64_t now) {
    int channels = 0;
    catalog.forEachChannel([&](Channel& channel) {
        if (channels++ >= 4)
            return;
        int later = 0;
        for (const DayRow& row : channel.days[static_cast<std::size_t>(day)]) {
            if (!row->isBookable())
                continue;
            if (row->start <= now) {
                row->booked = channels == 1 ? 1 : 0;
                continue;
            }
            ++later;
            if (later == channels || later == channels + 3) {
                row->booked = 1;
                row->bookedByRule = later == channels + 3 ? 1 : 0;
            }
        }
    });
}

} // namespace

void renderProgrammeGrid(Gallery& gallery, const ScreenScale& scale) {
    const GalleryClock clock(u"2011-04-13 12:10"_s);
    QTemporaryDir data;
    const ScheduleStore store(data.path(), clock);
    QString error;
    if (!tools::SampleWeekWriter(store.currentMonday()).writeAll(store.currentWeekFolder(), &error)) {
        QTextStream(stderr) << "cannot write the sample week: " << error << Qt::endl;
        return;
    }
    ChannelCatalog catalog;
    ListingLoader::applyListings(catalog, ListingLoader(store, clock.timeZone()).readAllListings(catalog));
    bookSome(catalog, 2, clock.nowMs() / 1000);

    ProgrammeGridWindow window(catalog, store, clock, scale);
    window.showToday();
    gallery.save(window, u"programme-grid"_s, scale, &window.view());

    // Friday evening, a few channels down.
    window.showDay(4);
    ProgrammeGridView& view = window.view();
    view.setPosition(GridCursor::at(view.grid(), 3, clock.secsAt(u"2011-04-15 19:30"_s)));
    view.scrollToInstant(view.position().anchor);
    gallery.save(window, u"programme-grid-friday"_s, scale, &window.view());
}

} // namespace qarlin::gui::gallery
