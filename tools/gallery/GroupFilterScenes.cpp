// The group filter of the windows 正在播出 and 节目表格 over a sample week with favourites and
// the user's own channels: each window showing 收藏, and the filter's list open.
#include "SampleWeekWriter.h"
#include "Scenes.h"
#include "gui/controls/ChannelGroupBox.h"
#include "gui/grid/ProgrammeGridView.h"
#include "gui/grid/ProgrammeGridWindow.h"
#include "gui/onnow/OnNowList.h"
#include "gui/onnow/OnNowWindow.h"
#include "gui/preview/PreviewPage.h"

#include "core/schedule/ChannelCatalog.h"
#include "core/schedule/ChannelList.h"
#include "core/schedule/ListingLoader.h"
#include "core/schedule/ScheduleStore.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTemporaryDir>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace qarlin::gui::gallery {

namespace {

void chooseFavourites(ChannelGroupBox& groups) {
    groups.setCurrentIndex(groups.findText(PreviewPage::favouritesGroupName));
}

} // namespace

void renderGroupFilters(Gallery& gallery, const ScreenScale& scale) {
    const GalleryClock clock(u"2011-04-13 12:10"_s);
    QTemporaryDir data;
    const ScheduleStore store(data.path(), clock);
    QString error;
    if (!tools::SampleWeekWriter(store.currentMonday()).writeAll(store.currentWeekFolder(), &error)) {
        QTextStream(stderr) << "cannot write the sample week: " << error << Qt::endl;
        return;
    }
    // The sample week has no file for the user's channels: 东方卫视 has nothing on the air.
    ChannelCatalog catalog(std::vector<UserChannel>{{1, u"东方卫视"_s}, {2, u"CCTV-17"_s}});
    ListingLoader::applyListings(catalog, ListingLoader(store, clock.timeZone()).readAllListings(catalog));
    ChannelList channels(catalog, {u"CCTV-1"_s, u"湖南卫视"_s, u"东方卫视"_s});

    OnNowWindow onNow(catalog, clock, scale);
    onNow.setChannelList(&channels);
    chooseFavourites(*onNow.groupFilter());
    onNow.open();
    gallery.save(onNow, u"on-now-favourites"_s, scale, onNow.list());

    // The filter's list open, the user's group at its end in view.
    ChannelGroupBox& groups = *onNow.groupFilter();
    onNow.show();
    groups.showPopup();
    groups.view()->scrollToBottom();
    QApplication::processEvents();
    gallery.saveImage(groups.view()->window()->grab().toImage(), u"on-now-groups-list"_s, scale);
    groups.hidePopup();
    onNow.hide();

    ProgrammeGridWindow grid(catalog, store, clock, scale);
    grid.setChannelList(&channels);
    grid.showToday();
    chooseFavourites(grid.groupFilter());
    gallery.save(grid, u"programme-grid-favourites"_s, scale, &grid.view());
}

} // namespace qarlin::gui::gallery
