// The reload as the update runs it: the listings are read on a worker thread while the page shows,
// paints and books its lists; the GUI thread then swaps each result in.
#include "gui/preview/PreviewPage.h"

#include "gui/preview/PreviewPageScene.h"
#include "gui/preview/ProgramListBox.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QSet>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;
using namespace qarlin;
using namespace qarlin::gui;
using namespace qarlin::test;

namespace {

QSet<const ProgramEntry*> catalogEntries(const ChannelCatalog& catalog) {
    QSet<const ProgramEntry*> entries;
    catalog.forEachChannel([&](const Channel& channel) {
        for (const DayList& day : channel.days)
            for (const DayRow& entry : day)
                entries.insert(entry.get());
    });
    return entries;
}

std::vector<std::weak_ptr<ProgramEntry>> watchEntries(const ChannelCatalog& catalog) {
    std::vector<std::weak_ptr<ProgramEntry>> watched;
    catalog.forEachChannel([&](const Channel& channel) {
        for (const DayList& day : channel.days)
            for (const DayRow& row : day)
                watched.push_back(row.share());
    });
    return watched;
}

TEST(PreviewPageThreadedReload, WorkerReadsWhileTheListsShowAndNoListKeepsAReplacedRow) {
    // Fusion's scroll bars are filled by Qt's pooled painter threads, whose locks ThreadSanitizer
    // cannot see inside the uninstrumented Qt libraries; this style paints on the GUI thread.
    QApplication::setStyle(u"Windows"_s);
    PreviewPageScene scene;
    scene.installCurrentWeek();
    PreviewPage& page = *scene.page;
    page.initialise();
    page.reloadListings();
    scene.clickTab(0);
    scene.clickTab(3);
    ASSERT_GT(scene.list(0).count(), 0);

    // The worker's results wait here for the GUI thread, as the update hands them over once the
    // worker is done.
    constexpr int rounds = 25;
    std::mutex mailbox;
    std::deque<PreviewPage::PendingListings> results;
    std::thread worker([&] {
        for (int round = 0; round < rounds; ++round) {
            PreviewPage::PendingListings pending = page.loadListings();
            const std::lock_guard lock(mailbox);
            results.push_back(std::move(pending));
        }
    });
    int delivered = 0;
    int stale = 0;
    const auto deliver = [&] {
        std::deque<PreviewPage::PendingListings> ready;
        {
            const std::lock_guard lock(mailbox);
            ready.swap(results);
        }
        for (PreviewPage::PendingListings& pending : ready) {
            const auto replaced = watchEntries(scene.catalog);
            page.reloadListings(std::move(pending));
            for (const std::weak_ptr<ProgramEntry>& entry : replaced)
                stale += entry.expired() ? 0 : 1;
            ++delivered;
        }
    };

    // Meanwhile the user keeps changing days, painting and booking.
    const QDeadlineTimer deadline(60000);
    int step = 0;
    while (delivered < rounds && !deadline.hasExpired()) {
        deliver();
        const int tab = (step++ % 3) * 3; // 0, 3, 6
        scene.clickTab(tab);
        ProgramListBox& shown = scene.shownList();
        if (shown.count() > 2) {
            shown.setCurrentSelection(2);
            page.toggleBooking();
        }
        shown.viewport()->repaint(); // painted now, through the window's backing store
        QApplication::processEvents();
        // Every row any list holds is one of the catalog's current entries.
        const QSet<const ProgramEntry*> current = catalogEntries(scene.catalog);
        for (int t = 0; t < PreviewPage::tabCount; ++t)
            for (int row = 0; row < scene.list(t).count(); ++row)
                if (const ProgramEntry* entry = scene.list(t).entryAt(row)) {
                    ASSERT_TRUE(current.contains(entry)) << "tab " << t << " row " << row;
                }
    }
    worker.join();
    QApplication::processEvents();
    deliver();
    EXPECT_EQ(delivered, rounds);
    EXPECT_EQ(stale, 0) << "entries the reloads replaced are gone";
    EXPECT_GT(scene.shownList().count(), 0);
}

} // namespace
