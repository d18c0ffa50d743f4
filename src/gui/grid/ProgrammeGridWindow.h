#pragma once

#include "gui/controls/ScreenScale.h"

#include "core/platform/Clock.h"
#include "core/schedule/ChannelCatalog.h"

#include <QDate>
#include <QWidget>

class QTabBar;
class QTimer;

namespace qarlin {
class ChannelList;
class ScheduleStore;
} // namespace qarlin

namespace qarlin::gui {

class ChannelGroupBox;
class ProgrammeGridView;

// The window "节目表格": day tabs (Monday to Sunday of the loaded week, today's in orange) above
// the channels × time grid of the chosen day. It opens on today with the time now in view and
// the programme on the air chosen; another day keeps the channel and the time of day. The now
// line follows the clock. What a cell asks for (show it in the listings page, toggle its
// booking) goes out as signals; the frame carries it out. The group filter above the tabs
// (ChannelGroupBox) limits the lines to a group, 收藏 or 更多频道; the chosen channel stays
// chosen where the group has it.
class ProgrammeGridWindow final : public QWidget {
    Q_OBJECT

public:
    ProgrammeGridWindow(const ChannelCatalog& catalog, const ScheduleStore& store, const Clock& clock,
                        const ScreenScale& scale, QWidget* parent = nullptr);
    ~ProgrammeGridWindow() override;

    // Today's tab, the time now in view, the programme on the air of the current channel chosen
    // (the first channel at first).
    void showToday();
    // Day `dayIndex` (0 = Monday) of the loaded week, keeping the channel and the time of day.
    void showDay(int dayIndex);
    // The listings were replaced: the cells are made again, the position kept.
    void reload();
    // The booking marks changed.
    void refreshMarks();
    // The favourites come from `channels` (null: none are offered).
    void setChannelList(const ChannelList* channels);
    // The favourites changed: 收藏 comes or goes, and its lines are made again while it is chosen.
    void favouritesChanged();

    int shownDay() const { return m_day; }
    QDate weekMonday() const { return m_monday; }
    ProgrammeGridView& view() const { return *m_view; }
    QTabBar& dayTabs() const { return *m_tabs; }
    ChannelGroupBox& groupFilter() const { return *m_groups; }

    static constexpr QColor todayLabel{204, 102, 0};

Q_SIGNALS:
    void showInListingsRequested(const qarlin::Channel* channel, int dayIndex, qarlin::EntryPtr entry);
    void toggleBookingRequested(qarlin::EntryPtr entry);

private:
    void rebuild(int line, std::int64_t instant);
    void chooseGroup();
    void labelTabs();
    int todayIndex() const;

    const ChannelCatalog& m_catalog;
    const ScheduleStore& m_store;
    const Clock& m_clock;
    ScreenScale m_scale;
    ChannelGroupBox* m_groups;
    QTabBar* m_tabs;
    ProgrammeGridView* m_view;
    QTimer* m_minute;
    QDate m_monday;
    int m_day = 0;
    bool m_choosingDay = false;
};

} // namespace qarlin::gui
