// The listings page filled with a generated week: today's list with bookings of every kind, the
// whole week of another channel, a channel of a later group found by "next booking", and the
// find bar.
#include "SampleWeekWriter.h"
#include "Scenes.h"
#include "gui/controls/DayTabControl.h"
#include "gui/controls/TintedTreeView.h"
#include "gui/preview/FindBar.h"
#include "gui/preview/PreviewPage.h"
#include "gui/preview/ProgramListBox.h"

#include "core/schedule/ChannelCatalog.h"
#include "core/schedule/ChannelList.h"
#include "core/schedule/ScheduleStore.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace qarlin::gui::gallery {

namespace {

// Marks of every kind on `day` of `channel`: the programme on the air (started), the second and
// fourth later ones (booked, and booked by a rule).
void bookSome(Channel& channel, int day, std::int64_t now) {
    DayList& rows = channel.days[static_cast<std::size_t>(day)];
    EntryPtr onTheAir;
    int later = 0;
    for (const DayRow& entry : rows) {
        if (!entry->isBookable())
            continue;
        if (entry->start <= now) {
            onTheAir = entry;
            continue;
        }
        ++later;
        if (later == 2 || later == 4) {
            entry->booked = 1;
            entry->bookedByRule = later == 4 ? 1 : 0;
        }
    }
    if (onTheAir != nullptr)
        onTheAir->booked = 1;
}

} // namespace

void renderPreviewPage(Gallery& gallery, const ScreenScale& scale) {
    const GalleryClock clock(u"2011-04-13 12:00"_s);
    QTemporaryDir data;
    const ScheduleStore store(data.path(), clock);
    QString error;
    if (!tools::SampleWeekWriter(store.currentMonday()).writeAll(store.currentWeekFolder(), &error)) {
        QTextStream(stderr) << "cannot write the sample week: " << error << Qt::endl;
        return;
    }
    ChannelCatalog catalog;
    PreviewPage page(catalog, store, clock, scale);
    page.resize(scale.scaleX(240), scale.scaleY(300));
    page.initialise();
    page.reloadListings();
    bookSome(*catalog.findChannel(u"CCTV-1"), 2, clock.nowMs() / 1000);
    bookSome(*catalog.findChannel(u"湖南卫视"), 4, clock.nowMs() / 1000);
    page.repaintBookingMarks();
    ProgramListBox& today = *page.programList(3);
    gallery.save(page, u"preview-page"_s, scale, &today);

    // The whole week of a channel of the second group, with a separator in view.
    page.dayTabs()->setCurrentIndex(PreviewPage::weekTab);
    const QList<QTreeWidgetItem*> beijing =
        page.channelTree()->findItems(u"北京-4"_s, Qt::MatchExactly | Qt::MatchRecursive);
    if (!beijing.isEmpty()) {
        beijing.first()->parent()->setExpanded(true);
        page.channelTree()->setCurrentItem(beijing.first());
    }
    ProgramListBox& week = *page.programList(PreviewPage::weekTab);
    for (int row = 0; row < week.count(); ++row) {
        if (week.entryAt(row) == nullptr) {
            week.setTopIndex(std::max(0, row - 3));
            week.setCurrentSelection(row + 1); // the next day's header
            break;
        }
    }
    gallery.save(page, u"preview-page-week"_s, scale, page.channelTree());

    // "Next booking" from there finds Friday on 湖南卫视.
    page.nextBooking();
    gallery.save(page, u"preview-page-next-booking"_s, scale, page.programList(page.selectedTab()));

    // The find bar: a pinyin search that found a row, then one that found nothing.
    page.openFindBar();
    page.findBar()->edit()->setText(u"xwlb"_s);
    page.findNext();
    gallery.save(page, u"preview-page-find"_s, scale, page.findBar()->edit());
    page.findBar()->edit()->setText(u"世界杯"_s);
    page.findNext();
    gallery.save(page, u"preview-page-find-nothing"_s, scale, page.findBar()->edit());
}

void renderChannelGroups(Gallery& gallery, const ScreenScale& scale) {
    const GalleryClock clock(u"2011-04-13 12:00"_s);
    QTemporaryDir data;
    const ScheduleStore store(data.path(), clock);
    QString error;
    if (!tools::SampleWeekWriter(store.currentMonday()).writeAll(store.currentWeekFolder(), &error)) {
        QTextStream(stderr) << "cannot write the sample week: " << error << Qt::endl;
        return;
    }
    // Favourites on top, the user's channels after the 29 groups; the sample week has no file
    // for them, so the chosen one says 暂无节目信息.
    ChannelCatalog catalog(std::vector<UserChannel>{{1, u"东方卫视"_s}, {2, u"CCTV-17"_s}, {3, u"深圳卫视"_s}});
    ChannelList channels(catalog, {u"CCTV-1"_s, u"湖南卫视"_s, u"东方卫视"_s});
    PreviewPage page(catalog, store, clock, scale);
    page.setChannelList(&channels);
    page.resize(scale.scaleX(240), scale.scaleY(300));
    page.initialise();
    page.reloadListings();
    QTreeWidget& tree = *page.channelTree();
    tree.topLevelItem(1)->setExpanded(false); // 央视
    QTreeWidgetItem* more = tree.topLevelItem(tree.topLevelItemCount() - 1);
    more->setExpanded(true);
    if (QTreeWidgetItem* favourites = page.favouritesGroup()) {
        tree.setCurrentItem(favourites->child(1)); // 湖南卫视
        tree.doItemsLayout();
        tree.scrollToTop();
    }
    gallery.save(page, u"preview-page-favourites"_s, scale, &tree);
    tree.setCurrentItem(more->child(0));
    tree.doItemsLayout();
    tree.scrollToItem(more->child(more->childCount() - 1), QAbstractItemView::PositionAtBottom);
    gallery.save(page, u"preview-page-more-channels"_s, scale, &tree);
}

} // namespace qarlin::gui::gallery
