#include "gui/preview/PreviewPage.h"

#include "gui/controls/DayTabControl.h"
#include "gui/controls/TintedTreeView.h"
#include "gui/preview/FindBar.h"
#include "gui/preview/ProgramDetailsStrip.h"
#include "gui/preview/ProgramListBox.h"

#include "core/platform/TextSearch.h"
#include "core/schedule/ChannelList.h"
#include "core/schedule/ProgrammeSearch.h"
#include "core/schedule/ScheduleStore.h"
#include "core/schedule/WeekDetails.h"
#include "core/schedule/WeekModel.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QShortcut>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace qarlin::gui {

namespace {

// The position is the tab number used throughout: 0 is the whole week, 1 Monday, 7 Sunday. m_lists
// has the same order.
const QString tabLabels[PreviewPage::tabCount] = {u"周"_s, u"一"_s, u"二"_s, u"三"_s,
                                                  u"四"_s, u"五"_s, u"六"_s, u"日"_s};

// The tree's name for screen readers: it has no label of its own.
const QString treeName = u"频道"_s;

// A channel item keeps its index in catalog order; a group item has none.
constexpr int channelRole = Qt::UserRole;

} // namespace

PreviewPage::PreviewPage(ChannelCatalog& catalog, const ScheduleStore& store, const Clock& clock, QWidget* parent)
    : PreviewPage(catalog, store, clock, ScreenScale::screen(), parent) {}

PreviewPage::PreviewPage(ChannelCatalog& catalog, const ScheduleStore& store, const Clock& clock,
                         const ScreenScale& scale, QWidget* parent)
    : QWidget(parent), m_catalog(catalog), m_store(store), m_clock(clock), m_scale(scale),
      m_tree(new TintedTreeView(this)), m_tabs(new DayTabControl(clock, scale, this)),
      m_findBar(new FindBar(scale, this)), m_details(new ProgramDetailsStrip(this)),
      m_favouriteAction(new QAction(addFavouriteText, this)) {
    setObjectName(u"PreviewPage"_s);
    setFont(m_scale.dialogFont());

    m_tree->setObjectName(u"channelTree"_s);
    m_tree->setAccessibleName(treeName);
    // The hidden header still reads as the tree's column header: it says the same.
    m_tree->setHeaderLabels({treeName});
    m_tree->setHeaderHidden(true);
    m_tree->setFrameShape(QFrame::NoFrame); // the page draws the tree's frame
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setUniformRowHeights(true);
    m_tree->setRootIsDecorated(true);
    // The indent is 2, raised to what the expand buttons need (a narrower one would hide them).
    m_tree->setIndentation(std::max(treeIndent, m_scale.scaleX(12)));
    m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    fillTree();

    m_tabs->setObjectName(u"dayTabs"_s);
    m_tabs->setMinTabWidth(minTabWidth);
    for (const QString& label : tabLabels)
        m_tabs->addTab(label);
    for (int tab = 0; tab < tabCount; ++tab) {
        auto* list = new ProgramListBox(clock, m_scale, m_tabs);
        list->setObjectName(u"programList%1"_s.arg(tab));
        // Each list is named by its tab.
        list->setAccessibleName(tabLabels[tab]);
        list->hide();
        m_tabs->hostList(list);
        m_lists[static_cast<std::size_t>(tab)] = list;
        connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this, tab] {
            if (tab == selectedTab())
                showSelectedDetails();
        });
    }
    setFocusProxy(m_tree); // the page's first tab stop
    m_findBar->hide();

    // Keys of the page while it is shown, whichever of its controls has the focus.
    const auto pageKey = [this](QKeyCombination keys) {
        auto* shortcut = new QShortcut(QKeySequence(keys), this);
        shortcut->setContext(Qt::WindowShortcut);
        return shortcut;
    };
    connect(pageKey(Qt::CTRL | Qt::Key_F), &QShortcut::activated, this, &PreviewPage::openFindBar);
    connect(pageKey(QKeyCombination(Qt::Key_F3)), &QShortcut::activated, this, &PreviewPage::findNext);
    connect(pageKey(Qt::SHIFT | Qt::Key_F3), &QShortcut::activated, this, &PreviewPage::findPrevious);
    connect(m_findBar, &FindBar::findRequested, this, &PreviewPage::find);
    connect(m_findBar, &FindBar::closeRequested, this, &PreviewPage::closeFindBar);

    connect(m_tabs, &QTabBar::currentChanged, this, &PreviewPage::onDayTabChosen);
    connect(m_tabs, &DayTabControl::toggleRequested, this, &PreviewPage::onListRequest);
    connect(m_tabs, &DayTabControl::rowActivated, this, &PreviewPage::onListRequest);
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &PreviewPage::onTreeSelectionChanged);

    m_favouriteAction->setObjectName(u"favouriteAction"_s);
    m_favouriteAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    m_favouriteAction->setShortcutContext(Qt::WidgetShortcut);
    m_favouriteAction->setEnabled(false);
    m_tree->addAction(m_favouriteAction);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_favouriteAction, &QAction::triggered, this, &PreviewPage::toggleFavourite);
    connect(m_tree, &QWidget::customContextMenuRequested, this, &PreviewPage::showTreeMenu);
}

PreviewPage::~PreviewPage() = default;

void PreviewPage::fillTree() {
    // The index runs on across groups and equals the position in m_channels: after a group of
    // three channels, the next group's first channel gets 3. m_channels keeps the addresses of
    // catalog channels, so the catalog must not move or remove them while the page lives.
    int index = 0;
    for (ChannelGroup& group : m_catalog.groups()) {
        auto* groupItem = new QTreeWidgetItem(m_tree, QStringList{group.name});
        for (Channel& channel : group.channels) {
            auto* item = new QTreeWidgetItem(groupItem, QStringList{channel.displayName});
            item->setData(0, channelRole, index++);
            m_channels.push_back({&channel, item});
        }
    }
}

void PreviewPage::initialise() {
    selectTab(WeekModel(m_clock).todayTab());
    // The catalog's first group, whatever the 收藏 group above it holds.
    QTreeWidgetItem* first = m_channels.empty() ? nullptr : m_channels.front().item->parent();
    if (first == nullptr)
        return;
    first->setExpanded(true);
    if (QTreeWidgetItem* channel = first->child(0))
        m_tree->setCurrentItem(channel); // fills today's list
}

ProgramListBox* PreviewPage::programList(int tab) const {
    return tab >= 0 && tab < tabCount ? m_lists[static_cast<std::size_t>(tab)] : nullptr;
}

int PreviewPage::selectedTab() const {
    // currentIndex() is -1 for a bar without tabs; clamped, the result can index m_lists
    // unchecked.
    return std::clamp(m_tabs->currentIndex(), 0, tabCount - 1);
}

const Channel* PreviewPage::currentChannel() const {
    return m_currentChannel >= 0 ? m_channels[static_cast<std::size_t>(m_currentChannel)].channel : nullptr;
}

// ---- favourites ----------------------------------------------------------------------------

void PreviewPage::setChannelList(ChannelList* channels) {
    m_channelList = channels;
    fillFavourites();
    updateFavouriteAction();
}

void PreviewPage::fillFavourites() {
    const bool wasExpanded = m_favouritesGroup == nullptr || m_favouritesGroup->isExpanded();
    // A selection inside the group goes to the channel's own item first, so the lists stay.
    if (m_favouritesGroup != nullptr) {
        QTreeWidgetItem* selected = selectedItem();
        if (selected != nullptr && selected->parent() == m_favouritesGroup) {
            const int index = channelIndexOf(channelOf(selected));
            QTreeWidgetItem* own = m_channels[static_cast<std::size_t>(index)].item;
            own->parent()->setExpanded(true);
            m_tree->setCurrentItem(own);
        }
        delete m_favouritesGroup;
        m_favouritesGroup = nullptr;
    }
    if (m_channelList == nullptr)
        return;
    std::vector<int> marked;
    for (std::size_t k = 0; k < m_channels.size(); ++k)
        if (m_channels[k].channel->favourite)
            marked.push_back(static_cast<int>(k));
    if (marked.empty())
        return;
    m_favouritesGroup = new QTreeWidgetItem(QStringList{favouritesGroupName});
    m_tree->insertTopLevelItem(0, m_favouritesGroup);
    for (const int index : marked) {
        auto* item = new QTreeWidgetItem(m_favouritesGroup,
                                         QStringList{m_channels[static_cast<std::size_t>(index)].channel->displayName});
        item->setData(0, channelRole, index);
    }
    m_favouritesGroup->setExpanded(wasExpanded);
}

void PreviewPage::updateFavouriteAction() {
    const Channel* channel = channelOf(selectedItem());
    m_favouriteAction->setEnabled(m_channelList != nullptr && channel != nullptr);
    m_favouriteAction->setText(channel != nullptr && channel->favourite ? removeFavouriteText : addFavouriteText);
}

void PreviewPage::toggleFavourite() {
    const Channel* channel = channelOf(selectedItem());
    if (m_channelList == nullptr || channel == nullptr)
        return;
    m_channelList->setFavourite(*channel, !channel->favourite);
    fillFavourites();
    updateFavouriteAction();
    Q_EMIT favouritesChanged();
}

void PreviewPage::showTreeMenu(const QPoint& at) {
    QTreeWidgetItem* item = m_tree->itemAt(at);
    if (m_channelList == nullptr || channelOf(item) == nullptr)
        return;
    m_tree->setCurrentItem(item);
    QMenu menu(m_tree);
    menu.addAction(m_favouriteAction);
    menu.exec(m_tree->viewport()->mapToGlobal(at));
}

// ---- layout and frame -----------------------------------------------------------------------

void PreviewPage::resizeEvent(QResizeEvent*) {
    layOut();
}

void PreviewPage::layOut() {
    const int w = width();
    const int h = height();
    const int q = (h * 4) / 10;
    const ScreenScale& s = m_scale;
    m_tree->setGeometry(s.scaleX(1), s.scaleY(1), w - s.scaleX(2), q - s.scaleY(1));
    // The find bar, when open, takes the bottom of the page from the day tabs.
    int findBarHeight = 0;
    if (!m_findBar->isHidden()) {
        findBarHeight = m_findBar->sizeHint().height();
        m_findBar->setGeometry(s.scaleX(1), h - s.scaleY(1) - findBarHeight, w - s.scaleX(2), findBarHeight);
        findBarHeight += s.scaleY(2);
    }
    // The details strip sits between the lists and the find bar, and takes its room only for a
    // week with details: without, the page is as it was.
    const int strip = m_stripShown ? m_details->preferredHeight() : 0;
    m_tabs->setGeometry(s.scaleX(1), q + s.scaleY(1) + s.scaleY(2), w - s.scaleX(2),
                        h - q - s.scaleY(1) - s.scaleY(2) - s.scaleY(1) - findBarHeight - strip);
    m_details->setGeometry(s.scaleX(3), h - findBarHeight - strip, w - s.scaleX(6), strip);
    m_details->setVisible(m_stripShown);
    layOutLists();
    update();
}

void PreviewPage::layOutLists() {
    // The page area under the tab row, inside the tab control's frame.
    const int top = m_tabs->tabRowBottom();
    const int inset = m_scale.scaleX(1);
    const QRect area(inset, top, m_tabs->width() - 2 * inset, m_tabs->height() - top - inset);
    for (ProgramListBox* list : m_lists)
        list->setGeometry(area);
}

void PreviewPage::paintEvent(QPaintEvent*) {
    // A one-pixel outline just outside the tree.
    const QRect r = m_tree->geometry().adjusted(-1, -1, 1, 1);
    QPainter painter(this);
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), treeFrameColor);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), treeFrameColor);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), treeFrameColor);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), treeFrameColor);
}

// ---- filling the lists ----------------------------------------------------------------------

void PreviewPage::fillList(const Channel* channel, int day, bool scroll) {
    if (channel == nullptr)
        return;
    ProgramListBox& list = *m_lists[static_cast<std::size_t>(day < 0 ? weekTab : WeekModel::tabIndex(day))];
    list.setUpdatesEnabled(false);
    std::vector<EntryPtr> rows;
    if (day < 0) {
        std::size_t size = 0;
        for (const DayList& rowsOfDay : channel->days)
            size += rowsOfDay.size() + 1;
        rows.reserve(size);
        for (int d = 0; d < daysPerWeek; ++d) {
            const DayList& rowsOfDay = channel->days[static_cast<std::size_t>(d)];
            rows.insert(rows.end(), rowsOfDay.begin(), rowsOfDay.end());
            // A separator after each day that had rows, but none after Sunday.
            if (!rowsOfDay.empty() && d < daysPerWeek - 1)
                rows.push_back(nullptr);
        }
    } else {
        const DayList& rowsOfDay = channel->days[static_cast<std::size_t>(day)];
        rows.assign(rowsOfDay.begin(), rowsOfDay.end());
    }
    int widest = 0;
    for (const EntryPtr& entry : rows)
        if (entry != nullptr)
            widest = std::max(widest, titleWidth(list, entry->title));
    const bool dayHasRows = !rows.empty();
    list.setRows(std::move(rows));
    list.setEmptyNote(m_weekLoaded && !hasTimedRows(*channel) ? noProgrammesNote : QString());
    list.setOnAirChannel(channel);

    if (scroll && (day < 0 || (dayHasRows && WeekModel::tabIndex(day) == WeekModel(m_clock).todayTab())))
        scrollToCurrent(list);
    const ScreenScale& s = m_scale;
    list.setHorizontalExtent(widest + s.scaleX(1) + s.scaleX(14) + s.scaleX(2) + s.scaleX(58));
    list.setUpdatesEnabled(true);
    m_currentChannel = channelIndexOf(channel);
    m_currentDay = day;
    showSelectedDetails();
}

void PreviewPage::showSelectedDetails() {
    ProgramListBox& list = *m_lists[static_cast<std::size_t>(selectedTab())];
    const ProgramEntry* entry = list.entryAt(list.currentSelection());
    const Channel* channel = currentChannel();
    ProgramDetailsStrip::Lines lines;
    if (entry != nullptr && channel != nullptr) {
        // The week list holds every day's rows: the day is the list the row stands in.
        for (int day = 0; day < daysPerWeek; ++day)
            for (const DayRow& row : channel->days[static_cast<std::size_t>(day)])
                if (row.get() == entry && lines.isEmpty())
                    lines = ProgramDetailsStrip::linesOf(*channel, day, *entry, m_clock.timeZone());
    }
    list.setToolTip(lines.whole());
    m_details->showLines(std::move(lines));
    const bool weekHasDetails = channel != nullptr && channel->details && channel->details->size() > 0;
    if (weekHasDetails != m_stripShown) {
        m_stripShown = weekHasDetails;
        layOut();
    }
}

// Titles recur from day to day and channel to channel; measured once per font, they cost a
// lookup on the next fill.
int PreviewPage::titleWidth(const ProgramListBox& list, const QString& title) {
    // Widths hold for one font only, so a different list font drops the whole cache.
    if (list.font() != m_measuredFont) {
        m_measuredFont = list.font();
        m_titleWidths.clear();
    }
    const auto known = m_titleWidths.constFind(title);
    if (known != m_titleWidths.cend())
        return *known;
    const int width = list.fontMetrics().horizontalAdvance(title);
    m_titleWidths.insert(title, width);
    return width;
}

int PreviewPage::scrollToCurrent(ProgramListBox& list) const {
    const int onAir = WeekModel::currentTopRow(
        list.count(), [&list](int row) { return list.entryAt(row); }, m_clock.nowSecs());
    if (onAir >= 0)
        list.setTopIndex(onAir);
    return onAir;
}

void PreviewPage::emptyListsExcept(int tab) {
    // Lists that are empty already are left alone: a reset costs a relayout of the view.
    for (int t = 0; t < tabCount; ++t) {
        ProgramListBox& list = *m_lists[static_cast<std::size_t>(t)];
        if (t != tab && list.count() > 0)
            list.resetContent();
    }
}

// The page itself selects a tab: no refill, just the previous list hidden and the tab's shown.
void PreviewPage::selectTab(int tab) {
    if (tab < 0 || tab >= tabCount || tab == m_tabs->currentIndex())
        return;
    // setCurrentIndex emits currentChanged before it returns; the flag makes onDayTabChosen ignore
    // it, which could otherwise fill the list and scroll it.
    m_selectingTab = true;
    m_tabs->setCurrentIndex(tab);
    m_selectingTab = false;
    if (ProgramListBox* shown = programList(m_shownTab))
        shown->hide();
    ProgramListBox& list = *m_lists[static_cast<std::size_t>(tab)];
    list.show();
    m_shownTab = tab;
    // Rows in a list are always the current channel's, so the shown list's day is the current one.
    if (list.count() > 0)
        m_currentDay = WeekModel::dayIndex(tab);
}

void PreviewPage::onDayTabChosen(int tab) {
    if (m_selectingTab || tab < 0)
        return;
    for (ProgramListBox* list : m_lists)
        list->hide();
    m_shownTab = -1;
    QTreeWidgetItem* item = selectedItem();
    if (item == nullptr)
        return;
    ProgramListBox& list = *m_lists[static_cast<std::size_t>(tab)];
    if (list.count() == 0)
        fillList(channelOf(item), WeekModel::dayIndex(tab), true);
    else
        m_currentDay = WeekModel::dayIndex(tab);
    list.show();
    m_shownTab = tab;
    showSelectedDetails();
}

void PreviewPage::onTreeSelectionChanged() {
    updateFavouriteAction();
    QTreeWidgetItem* item = selectedItem();
    if (item == nullptr)
        return;
    const int tab = selectedTab();
    emptyListsExcept(tab);
    fillList(channelOf(item), WeekModel::dayIndex(tab), true);
    // A channel chosen while no list was shown (the tree had lost its selection) shows its rows.
    if (m_shownTab != tab) {
        m_lists[static_cast<std::size_t>(tab)]->show();
        m_shownTab = tab;
    }
}

// ---- reload ---------------------------------------------------------------------------------

PreviewPage::PendingListings PreviewPage::loadListings() const {
    return {ListingLoader(m_store, m_clock.timeZone()).readAllListings(m_catalog)};
}

void PreviewPage::reloadListings(PendingListings listings) {
    const bool nextWeek = listings.week.weekUsed == WeekUsed::Next;
    m_titleWidths.clear(); // measured for rows that are going
    const std::vector<std::optional<WeekLists>>& files = listings.week.channels;
    m_weekLoaded = std::any_of(files.begin(), files.end(), [](const auto& file) { return file.has_value(); });
    m_searchForms.clear();
    ListingLoader::applyListings(m_catalog, std::move(listings.week));
    if (nextWeek)
        selectTab(WeekModel::tabIndex(0));

    // Every list is refilled or emptied: none may keep a row the reload replaced. Without a
    // selected channel (a group item, or none) the shown list is refilled from the channel whose
    // rows it held.
    const int tab = selectedTab();
    const Channel* channel = channelOf(selectedItem());
    if (channel == nullptr)
        channel = currentChannel();
    emptyListsExcept(tab);
    if (channel != nullptr)
        fillList(channel, WeekModel::dayIndex(tab), true);
    else
        m_lists[static_cast<std::size_t>(tab)]->resetContent();
}

void PreviewPage::reloadListings() {
    reloadListings(loadListings());
}

// ---- bookings -------------------------------------------------------------------------------

void PreviewPage::book() {
    ProgramListBox& list = *m_lists[static_cast<std::size_t>(selectedTab())];
    changeBooking(list, list.currentSelection(), Booking::Book);
}

void PreviewPage::unbook() {
    ProgramListBox& list = *m_lists[static_cast<std::size_t>(selectedTab())];
    changeBooking(list, list.currentSelection(), Booking::Unbook);
}

void PreviewPage::toggleBooking() {
    ProgramListBox& list = *m_lists[static_cast<std::size_t>(selectedTab())];
    changeBooking(list, list.currentSelection(), Booking::Toggle);
}

// A list's Enter, Space or double tap arrives after the event that caused it. It names the row
// selected then; when the selection has moved since, the request is about a row no longer chosen.
void PreviewPage::onListRequest(int row) {
    ProgramListBox& list = *m_lists[static_cast<std::size_t>(selectedTab())];
    if (row == list.currentSelection())
        changeBooking(list, row, Booking::Toggle);
}

void PreviewPage::changeBooking(ProgramListBox& list, int row, Booking change) {
    const EntryPtr entry = list.sharedEntryAt(row);
    if (entry != nullptr && changeEntryBooking(*entry, change))
        list.rowChanged(row);
}

bool PreviewPage::changeEntryBooking(ProgramEntry& entry, Booking change) {
    if (!entry.isBookable() || entry.bookedByRule != 0)
        return false;
    const bool booked = entry.isBooked();
    if ((change == Booking::Book && booked) || (change == Booking::Unbook && !booked))
        return false;
    entry.booked = booked ? 0 : 1;
    m_bookingsChanged = true;
    m_bookingsUnsaved = true;
    Q_EMIT bookingChanged();
    return true;
}

bool PreviewPage::toggleBooking(const EntryPtr& entry) {
    if (entry == nullptr || !changeEntryBooking(*entry, Booking::Toggle))
        return false;
    // The shown list may hold the row too: its mark changes there at once.
    ProgramListBox& list = *m_lists[static_cast<std::size_t>(selectedTab())];
    for (int row = 0; row < list.count(); ++row)
        if (list.entryAt(row) == entry.get())
            list.rowChanged(row);
    return true;
}

void PreviewPage::repaintBookingMarks() {
    ProgramListBox& list = *m_lists[static_cast<std::size_t>(selectedTab())];
    // The strip is 17 pixels wide at a scale of 1. Scrolled right by 5, 12 of them are visible;
    // from 17 on it is out of view and nothing is repainted.
    const int markStrip = m_scale.scaleX(1) + m_scale.scaleX(14) + m_scale.scaleX(2);
    const int position = list.horizontalPosition();
    if (position < markStrip)
        list.viewport()->update(QRect(0, 0, markStrip - position, list.viewport()->height()));
}

// ---- moving between bookings ----------------------------------------------------------------

void PreviewPage::previousBooking() {
    findBooking(false);
}

void PreviewPage::nextBooking() {
    findBooking(true);
}

void PreviewPage::findBooking(bool forward) {
    findRow(
        forward, [](const Channel&, int, const ProgramEntry& entry) { return entry.isBooked(); }, RowWalk{true, false});
}

bool PreviewPage::findRow(bool forward, const RowTest& wanted, RowWalk walk) {
    const int tab = selectedTab();
    ProgramListBox& shown = *m_lists[static_cast<std::size_t>(tab)];
    const int selection = shown.currentSelection();
    const int rowCount = shown.count();
    const auto isSeparator = [&](int row) { return row >= 0 && row < rowCount && shown.entryAt(row) == nullptr; };
    int start = 0;
    if (forward) {
        start = selection >= 0 ? selection + 1 : 0;
        if (walk.stopsAtSeparator && isSeparator(start))
            return false;
    } else {
        start = selection >= 0 ? selection : rowCount;
        if (walk.stopsAtSeparator && isSeparator(start - 1))
            return false;
    }

    const int channels = static_cast<int>(m_channels.size());
    const int step = forward ? 1 : -1;
    // The rows of channel k in walking order, days from `firstDay` on (back: down to it); the
    // first that `wanted` takes and `counts` lets count.
    const auto walkChannel = [&](int k, int firstDay, const auto& counts) {
        const Channel& channel = *m_channels[static_cast<std::size_t>(k)].channel;
        for (int n = 0; n < daysPerWeek; ++n) {
            const int day = forward ? n : daysPerWeek - 1 - n;
            if (firstDay >= 0 && (forward ? day < firstDay : day > firstDay))
                continue;
            const DayList& rows = channel.days[static_cast<std::size_t>(day)];
            const int size = static_cast<int>(rows.size());
            for (int m = 0; m < size; ++m) {
                const int i = forward ? m : size - 1 - m;
                if (!wanted(channel, day, *rows[static_cast<std::size_t>(i)]) || !counts(day, i))
                    continue;
                showRow(k, day, i);
                return true;
            }
        }
        return false;
    };
    const auto anyRow = [](int, int) { return true; };

    if (m_currentChannel >= 0) {
        // In the shown list itself only rows beyond the selection count.
        const bool shownIsCurrentDay = tab == WeekModel::tabIndex(m_currentDay);
        const auto beyondSelection = [&](int day, int i) {
            if (day != m_currentDay || !shownIsCurrentDay)
                return true;
            return forward ? i >= start : i <= start - 1;
        };
        // From the week list "next" starts at Monday and "previous" skips the channel.
        const bool fromWeekList = m_currentDay < 0;
        if (!(fromWeekList && !forward) &&
            walkChannel(m_currentChannel, fromWeekList ? 0 : m_currentDay, beyondSelection))
            return true;
        for (int k = m_currentChannel + step; k >= 0 && k < channels; k += step)
            if (walkChannel(k, -1, anyRow))
                return true;
    }
    if (!walk.wraps)
        return false;
    // On from the other end of the catalog, up to the current channel's rows passed over.
    const int last = m_currentChannel >= 0 ? m_currentChannel : (forward ? channels - 1 : 0);
    for (int k = forward ? 0 : channels - 1; forward ? k <= last : k >= last; k += step)
        if (walkChannel(k, -1, anyRow))
            return true;
    return false;
}

void PreviewPage::showRow(int channelIndex, int day, int row) {
    const int tab = WeekModel::tabIndex(day);
    // A row of the shown list is selected where it is.
    if (channelIndex == m_currentChannel && day == m_currentDay && tab == selectedTab()) {
        m_lists[static_cast<std::size_t>(tab)]->setCurrentSelection(row);
        return;
    }
    selectRowOfChannel(*m_channels[static_cast<std::size_t>(channelIndex)].channel, day, row);
}

// ---- the find bar -----------------------------------------------------------------------------

void PreviewPage::openFindBar() {
    m_findBar->open();
    layOut();
}

void PreviewPage::closeFindBar() {
    const bool hadFocus = m_findBar->isAncestorOf(focusWidget());
    m_findBar->hide();
    layOut();
    if (hadFocus) {
        ProgramListBox& shown = *m_lists[static_cast<std::size_t>(selectedTab())];
        if (shown.isVisible())
            shown.setFocus(Qt::OtherFocusReason);
        else
            m_tree->setFocus(Qt::OtherFocusReason);
    }
}

bool PreviewPage::findNext() {
    return find(true);
}

bool PreviewPage::findPrevious() {
    return find(false);
}

bool PreviewPage::find(bool forward) {
    if (m_findBar->isHidden() || m_findBar->text().trimmed().isEmpty()) {
        openFindBar(); // F3 with nothing to look for asks for the text
        if (m_findBar->text().trimmed().isEmpty())
            return false;
    }
    const TextSearch search(m_findBar->text(), m_searchForms);
    // Titles, and sub-titles and descriptions where the week has them.
    const auto matches = [&search](const Channel& channel, int day, const ProgramEntry& entry) {
        return programmeMatches(search, channel, day, entry, true);
    };
    const bool found = !search.isEmpty() && findRow(forward, matches, RowWalk{false, true});
    m_findBar->showFound(found);
    return found;
}

void PreviewPage::selectRowOfChannel(const Channel& channel, int day, int row) {
    const int k = channelIndexOf(&channel);
    if (k < 0)
        return;
    QTreeWidgetItem* item = m_channels[static_cast<std::size_t>(k)].item;
    if (QTreeWidgetItem* group = item->parent())
        group->setExpanded(true);
    m_tree->setCurrentItem(item);
    m_tree->scrollToItem(item);
    fillList(&channel, day, false);
    ProgramListBox& list = *m_lists[static_cast<std::size_t>(WeekModel::tabIndex(day))];
    if (row >= 3)
        list.setTopIndex(row - 3);
    selectTab(WeekModel::tabIndex(day));
    list.setCurrentSelection(row);
}

void PreviewPage::showProgramme(const Channel& channel, int day, const ProgramEntry* entry) {
    if (day < 0 || day >= daysPerWeek)
        return;
    const DayList& rows = channel.days[static_cast<std::size_t>(day)];
    const auto found =
        std::find_if(rows.begin(), rows.end(), [entry](const DayRow& row) { return row.get() == entry; });
    selectRowOfChannel(channel, day, found == rows.end() ? -1 : static_cast<int>(found - rows.begin()));
}

bool PreviewPage::showProgrammeAt(QStringView channel, std::int64_t start) {
    for (const ChannelItem& item : m_channels) {
        if (QStringView(item.channel->displayName) != channel)
            continue;
        for (int day = 0; day < daysPerWeek; ++day)
            for (const DayRow& row : item.channel->days[static_cast<std::size_t>(day)])
                if (row && row->start == start) {
                    showProgramme(*item.channel, day, row.get());
                    return true;
                }
    }
    return false;
}

void PreviewPage::showCurrentProgramme() {
    const int today = WeekModel(m_clock).todayTab();
    ProgramListBox& list = *m_lists[static_cast<std::size_t>(today)];
    if (today != selectedTab()) {
        QTreeWidgetItem* item = selectedItem();
        if (list.count() == 0 && item != nullptr)
            fillList(channelOf(item), WeekModel::dayIndex(today), true);
        selectTab(today);
    }
    // The row on the air, not the top row: near the day's end the list cannot scroll that row to
    // its top, and the top row is an earlier programme.
    const int onAir = scrollToCurrent(list);
    if (list.count() > 0)
        list.setCurrentSelection(onAir >= 0 ? onAir : list.topIndex());
}

// ---- tree -----------------------------------------------------------------------------------

QTreeWidgetItem* PreviewPage::selectedItem() const {
    const QList<QTreeWidgetItem*> items = m_tree->selectedItems();
    return items.isEmpty() ? nullptr : items.first();
}

Channel* PreviewPage::channelOf(const QTreeWidgetItem* item) const {
    if (item == nullptr)
        return nullptr;
    // fillTree sets channelRole on channel items only, so a group's QVariant is invalid and the
    // answer is null.
    const QVariant index = item->data(0, channelRole);
    return index.isValid() ? m_channels[index.toUInt()].channel : nullptr;
}

int PreviewPage::channelIndexOf(const Channel* channel) const {
    for (std::size_t k = 0; k < m_channels.size(); ++k)
        if (m_channels[k].channel == channel)
            return static_cast<int>(k);
    return -1;
}

} // namespace qarlin::gui
