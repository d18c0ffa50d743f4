#pragma once

#include "gui/controls/ScreenScale.h"
#include "gui/preview/PreviewPage.h"

#include "core/schedule/ChannelCatalog.h"
#include "core/schedule/ScheduleStore.h"

#include "support/ManualClock.h"
#include "support/TempDataFolder.h"

#include <QStringList>

#include <memory>

class QTreeWidgetItem;

namespace qarlin::test {

// The fixture week tests/fixtures/preview-week: CCTV-1 with rows on every day (Wednesday has
// 15, the programme on the air at 12:10 is its row 5), CCTV-2 with rows on Monday, Wednesday and
// Saturday only, 湖北卫视 with one Friday row.
void installFixtureWeek(const TempDataFolder& data, const QString& weekFolder);

// A preview page over a fresh data folder, on a clock at Wednesday 2011-04-13 12:10 in Shanghai.
// The page is shown but not initialised, and no listing is installed yet.
class PreviewPageScene {
public:
    // `moreChannels`: the user's own channels after the catalog's.
    explicit PreviewPageScene(const gui::ScreenScale& scale = gui::ScreenScale(96, 96),
                              const QString& now = QStringLiteral("2011-04-13 12:10"),
                              const std::vector<UserChannel>& moreChannels = {});
    ~PreviewPageScene();

    void installCurrentWeek() const { installFixtureWeek(data, store.currentWeekFolder()); }
    void installNextWeek() const { installFixtureWeek(data, store.nextWeekFolder()); }

    gui::ProgramListBox& list(int tab) const { return *page->programList(tab); }
    gui::ProgramListBox& shownList() const { return list(page->selectedTab()); }
    // The channel's tree item, or null.
    QTreeWidgetItem* item(const QString& name) const;
    // The user picks a tree item / clicks a day tab.
    void choose(const QString& name) const;
    void clickTab(int tab) const;

    // Row texts of a list: the title, "—" for a separator.
    static QStringList titles(const gui::ProgramListBox& list);

    Channel& channel(const QString& name) { return *catalog.findChannel(name); }
    EntryPtr entry(const QString& channelName, int day, int row) {
        return channel(channelName).days[static_cast<std::size_t>(day)][static_cast<std::size_t>(row)];
    }

    ManualClock clock;
    TempDataFolder data;
    ScheduleStore store{data.path(), clock};
    ChannelCatalog catalog;
    gui::ScreenScale scale;
    std::unique_ptr<gui::PreviewPage> page;
};

} // namespace qarlin::test
