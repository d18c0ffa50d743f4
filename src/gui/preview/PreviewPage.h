#pragma once

#include "gui/BookingsChangedFlag.h"
#include "gui/controls/ScreenScale.h"

#include "core/platform/Clock.h"
#include "core/platform/SearchForms.h"
#include "core/schedule/ChannelCatalog.h"
#include "core/schedule/ListingLoader.h"

#include <QFont>
#include <QHash>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class QTreeWidgetItem;

class QAction;

namespace qarlin {
class ChannelList;
class ScheduleStore;
class TextSearch;
} // namespace qarlin

namespace qarlin::gui {

class DayTabControl;
class FindBar;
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

    static inline const QString favouritesGroupName = QStringLiteral("收藏");
    static inline const QString addFavouriteText = QStringLiteral("加入收藏");
    static inline const QString removeFavouriteText = QStringLiteral("移出收藏");
    static inline const QString noProgrammesNote = QStringLiteral("暂无节目信息");

    // Today's tab, the catalog's first group expanded and its first channel (CCTV-1) selected.
    void initialise();

    // The favourites: a group 收藏 at the top of the tree while it has channels, each channel
    // also in its own group; the tree's context menu and favouriteAction() (Ctrl+D) mark and
    // unmark the selected channel. Without a list (null) there is no such group or action.
    void setChannelList(ChannelList* channels);
    ChannelList* channelList() const { return m_channelList; }
    // Marks the selected channel a favourite, or unmarks it; nothing on a group item.
    void toggleFavourite();
    QAction* favouriteAction() const { return m_favouriteAction; }
    // The 收藏 group's item, or null while no channel is a favourite.
    QTreeWidgetItem* favouritesGroup() const { return m_favouritesGroup; }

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
    // Books or unbooks `entry` as a list's toggle does, wherever it was chosen (another window):
    // false, and nothing changed, for a row that cannot be booked here (no time, a rule's).
    bool toggleBooking(const EntryPtr& entry);

    // Shows `entry` of `channel`, listed on `day`: the channel chosen in the tree, the day's tab,
    // the row selected a few rows below the list's top. A row the list does not hold (the listings
    // were reloaded meanwhile) leaves the day shown without a selection.
    void showProgramme(const Channel& channel, int day, const ProgramEntry* entry);

    // The previous / next booked programme in catalog order, from the shown list's selection.
    void previousBooking();
    void nextBooking();

    // Today's tab with the programme on the air at the top, selected.
    void showCurrentProgramme();
    // The row of `channel` (display name) that starts at `start`: its channel selected, its day's
    // tab shown and the row selected. False when the loaded week has no such row.
    bool showProgrammeAt(QStringView channel, std::int64_t start);

    // The find bar under the lists (Ctrl+F), with the focus in its text; closing it (Escape)
    // gives the focus back to the shown list.
    void openFindBar();
    void closeFindBar();
    // The next / previous row whose title matches the find bar's text (TextSearch), in catalog
    // order from the shown list's selection as "next booking" goes, and on from the other end of
    // the catalog; its channel, day tab and row are selected. False, and the bar says so, when
    // no row matches. F3 and Shift+F3 on the page.
    bool findNext();
    bool findPrevious();

    // Repaints the booking marks of the shown list (after the bookings were loaded again).
    void repaintBookingMarks();

    bool bookingsChanged() const override { return m_bookingsChanged; }
    void clearBookingsChanged() override { m_bookingsChanged = false; }
    bool bookingsUnsaved() const override { return m_bookingsUnsaved; }
    void clearBookingsUnsaved() override { m_bookingsUnsaved = false; }

    TintedTreeView* channelTree() const { return m_tree; }
    FindBar* findBar() const { return m_findBar; }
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
    // A channel was marked or unmarked as a favourite: the settings keep the list.
    void favouritesChanged();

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
    // Builds the 收藏 group again from the marks (removed when none is marked).
    void fillFavourites();
    void updateFavouriteAction();
    void showTreeMenu(const QPoint& at);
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
    // Applies `change` to `entry`; true when its mark changed (both marks set, signal sent).
    bool changeEntryBooking(ProgramEntry& entry, Booking change);
    void selectRowOfChannel(const Channel& channel, int day, int row);

    void findBooking(bool forward);
    bool find(bool forward);

    // How a walk over the catalog's rows goes: "next booking" stops at a separator next to the
    // selection and at the catalog's end; the find bar goes on from the other end.
    struct RowWalk {
        bool stopsAtSeparator;
        bool wraps;
    };
    using RowTest = std::function<bool(const Channel& channel, int day, const ProgramEntry& row)>;
    // Selects the first row `wanted` takes after (before) the shown list's selection; false when
    // there is none.
    bool findRow(bool forward, const RowTest& wanted, RowWalk walk);
    // Shows row `row` of `day` of channel `channelIndex`: its tree item, day tab and the row.
    void showRow(int channelIndex, int day, int row);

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
    FindBar* m_findBar;
    SearchForms m_searchForms; // the titles' forms, built on the first search after a reload
    ProgramDetailsStrip* m_details;
    bool m_stripShown = false; // the loaded week has details
    std::vector<ChannelItem> m_channels;
    ChannelList* m_channelList = nullptr;
    QTreeWidgetItem* m_favouritesGroup = nullptr;
    QAction* m_favouriteAction;
    bool m_weekLoaded = false; // a week's folder was read: a channel without rows is said so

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
