#pragma once

#include "gui/BookingsChangedFlag.h"
#include "gui/controls/ScreenScale.h"

#include "core/platform/Clock.h"
#include "core/schedule/ChannelCatalog.h"
#include "core/schedule/ListingLoader.h"

#include <QFont>
#include <QHash>
#include <QString>
#include <QWidget>

#include <array>
#include <vector>

class QTreeWidgetItem;

namespace qarlin {
class ScheduleStore;
}

namespace qarlin::gui {

class DayTabControl;
class ProgramDetailsStrip;
class ProgramListBox;
class TintedTreeView;

// The listings page: the channel tree above, the day tabs below ("周" for the whole week, then
// Monday to Sunday), each tab with its own programme list. Choosing a channel or a day fills the
// shown list with that channel's rows of that day; on today's tab and the week tab the programme
// on the air comes to the top. Single programmes are booked and unbooked here.
class PreviewPage final : public QWidget, public BookingsChangedFlag {
    Q_OBJECT

public:
    static constexpr int tabCount = 8;
    static constexpr int weekTab = 0;
    static constexpr int treeIndent = 2;
    static constexpr int minTabWidth = 28;
    static constexpr QColor treeFrameColor{24, 81, 132};

    PreviewPage(ChannelCatalog& catalog, const ScheduleStore& store, const Clock& clock, QWidget* parent = nullptr);
    PreviewPage(ChannelCatalog& catalog, const ScheduleStore& store, const Clock& clock, const ScreenScale& scale,
                QWidget* parent = nullptr);
    ~PreviewPage() override;

    // Today's tab, the first group expanded and its first channel selected.
    void initialise();

    // Every channel's rows read from the store, apart from the catalog: what the worker hands to
    // the GUI thread.
    struct PendingListings {
        ListingLoader::LoadedWeek week;
    };
    // Runs on the reload worker: reads every listing file into new day lists. Touches no widget,
    // no shown list and nothing of the catalog but its file names.
    PendingListings loadListings() const;
    // GUI thread: swaps the rows into the catalog, shows Monday when the next week's folder was
    // read, refills the shown list and empties the others, so no list keeps a replaced row.
    void reloadListings(PendingListings listings);
    // Both halves on the calling thread.
    void reloadListings();

    // The selected row of the shown list: book, unbook or flip its booking.
    void book();
    void unbook();
    void toggleBooking();

    // The previous / next booked programme in catalog order, from the shown list's selection.
    void previousBooking();
    void nextBooking();

    // Today's tab with the programme on the air at the top, selected.
    void showCurrentProgramme();

    // Repaints the booking marks of the shown list (after the bookings were loaded again).
    void repaintBookingMarks();

    bool bookingsChanged() const override { return m_bookingsChanged; }
    void clearBookingsChanged() override { m_bookingsChanged = false; }
    bool bookingsUnsaved() const override { return m_bookingsUnsaved; }
    void clearBookingsUnsaved() override { m_bookingsUnsaved = false; }

    TintedTreeView* channelTree() const { return m_tree; }
    DayTabControl* dayTabs() const { return m_tabs; }
    ProgramListBox* programList(int tab) const;
    // The selected row's details under the lists, shown while the channel's week has details.
    ProgramDetailsStrip* detailsStrip() const { return m_details; }
    int selectedTab() const;

    // The channel whose rows were last put into a list (null at first), and their day (-1: the
    // whole week).
    const Channel* currentChannel() const;
    int currentDay() const { return m_currentDay; }

Q_SIGNALS:
    // The user booked or cancelled a programme (both marks are set).
    void bookingChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Booking { Book, Unbook, Toggle };

    // One channel of the tree in catalog order.
    struct ChannelItem {
        Channel* channel;
        QTreeWidgetItem* item;
    };

    void fillTree();
    void layOut();
    void layOutLists();

    // `channel` null: nothing. `day` -1: the whole-week list.
    void fillList(const Channel* channel, int day, bool scroll);
    // Scrolls the programme on the air to the top, as far as the list can; returns its row, or -1.
    int scrollToCurrent(ProgramListBox& list) const;
    int titleWidth(const ProgramListBox& list, const QString& title);
    void selectTab(int tab);
    void emptyListsExcept(int tab);

    void onDayTabChosen(int tab);
    // The strip and the shown list's tool tip say the details of the list's selected row.
    void showSelectedDetails();
    void onTreeSelectionChanged();
    void onListRequest(int row);
    void changeBooking(ProgramListBox& list, int row, Booking change);

    void findBooking(bool forward);

    QTreeWidgetItem* selectedItem() const;
    Channel* channelOf(const QTreeWidgetItem* item) const;
    int channelIndexOf(const Channel* channel) const;

    ChannelCatalog& m_catalog;
    const ScheduleStore& m_store;
    const Clock& m_clock;
    ScreenScale m_scale;

    TintedTreeView* m_tree;
    DayTabControl* m_tabs;
    std::array<ProgramListBox*, tabCount> m_lists{};
    ProgramDetailsStrip* m_details;
    bool m_stripShown = false; // the loaded week has details
    std::vector<ChannelItem> m_channels;

    int m_currentChannel = -1; // index into m_channels
    int m_currentDay = -1;
    int m_shownTab = -1;         // the tab whose list is shown, -1 for none
    bool m_selectingTab = false; // a tab chosen by the page itself, not by the user
    bool m_bookingsChanged = false;
    bool m_bookingsUnsaved = false;
    QFont m_measuredFont;
    QHash<QString, int> m_titleWidths;
};

} // namespace qarlin::gui
