// The reload as the update runs it: the listings are read on a worker thread while the page shows,
// paints and books its lists; each result is handed to the GUI thread by a queued call.
#include "gui/preview/PreviewPage.h"

#include "gui/preview/PreviewPageScene.h"
#include "gui/preview/ProgramListBox.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QSet>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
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
            for (const EntryPtr& entry : day)
                entries.insert(entry.get());
    });
    return entries;
}

std::vector<std::weak_ptr<ProgramEntry>> watchEntries(const ChannelCatalog& catalog) {
    std::vector<std::weak_ptr<ProgramEntry>> watched;
    catalog.forEachChannel([&](const Channel& channel) {
        for (const DayList& day : channel.days)
            watched.insert(watched.end(), day.begin(), day.end());
    });
    return watched;
}

TEST(PreviewPageThreadedReload, WorkerReadsWhileTheListsShowAndNoListKeepsAReplacedRow) {
    PreviewPageScene scene;
    scene.installCurrentWeek();
    PreviewPage& page = *scene.page;
    page.initialise();
    page.reloadListings();
    scene.clickTab(0);
    scene.clickTab(3);
    ASSERT_GT(scene.list(0).count(), 0);

    constexpr int rounds = 25;
    std::atomic<int> delivered{0};
    int stale = 0;
    std::thread worker([&] {
        for (int round = 0; round < rounds; ++round) {
            auto pending = std::make_shared<PreviewPage::PendingListings>(page.loadListings());
            QMetaObject::invokeMethod(
                &page,
                [&, pending] {
                    const auto replaced = watchEntries(scene.catalog);
                    page.reloadListings(std::move(*pending));
                    for (const std::weak_ptr<ProgramEntry>& entry : replaced)
                        stale += entry.expired() ? 0 : 1;
                    delivered.fetch_add(1);
                },
                Qt::QueuedConnection);
        }
    });

    // Meanwhile the user keeps changing days, painting and booking.
    const QDeadlineTimer deadline(60000);
    int step = 0;
    while (delivered.load() < rounds && !deadline.hasExpired()) {
        const int tab = (step++ % 3) * 3; // 0, 3, 6
        scene.clickTab(tab);
        ProgramListBox& shown = scene.shownList();
        if (shown.count() > 2) {
            shown.setCurrentSelection(2);
            page.toggleBooking();
        }
        shown.grab();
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
    EXPECT_EQ(delivered.load(), rounds);
    EXPECT_EQ(stale, 0) << "entries the reloads replaced are gone";
    EXPECT_GT(scene.shownList().count(), 0);
}

} // namespace
