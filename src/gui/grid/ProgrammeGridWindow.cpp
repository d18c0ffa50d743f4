/*
 * Turns the loaded week, the chosen day and the group filter into a grid, and hands it to the
 * view. Showing a day, reloading and choosing a group all end in rebuild(), which takes the
 * channels from the group box and the day from m_monday and m_day, so both must be set before it
 * is called. The keyboard position lives in the view alone; each path reads it from there before
 * rebuild() replaces it. Requests from cells leave as signals, and a timer keeps the day labels
 * and the painted time current.
 */
#include "gui/grid/ProgrammeGridWindow.h"

#include "gui/controls/ChannelGroupBox.h"
#include "gui/grid/ProgrammeGridView.h"

#include "core/schedule/ScheduleStore.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace qarlin::gui {

namespace {

// Monday comes first, so one index serves for the name, the tab, m_day and the days added to
// m_monday.
const QString dayNames[daysPerWeek] = {u"周一"_s, u"周二"_s, u"周三"_s, u"周四"_s, u"周五"_s, u"周六"_s, u"周日"_s};

// The now line moves a pixel every 20 seconds at 96 dpi; once a minute keeps it close enough.
constexpr int repaintMs = 60 * 1000;

} // namespace

ProgrammeGridWindow::ProgrammeGridWindow(const ChannelCatalog& catalog, const ScheduleStore& store, const Clock& clock,
                                         const ScreenScale& scale, QWidget* parent)
    : QWidget(parent, Qt::Window), m_catalog(catalog), m_store(store), m_clock(clock), m_scale(scale),
      m_groups(new ChannelGroupBox(catalog, this)), m_tabs(new QTabBar(this)),
      m_view(new ProgrammeGridView(clock, scale, this)), m_minute(new QTimer(this)) {
    setObjectName(u"ProgrammeGridWindow"_s);
    setWindowTitle(u"节目表格"_s);
    setFont(m_scale.dialogFont());
    m_view->setFont(m_scale.dialogFont());
    m_view->setAccessibleName(u"节目表格"_s);

    m_tabs->setObjectName(u"gridDays"_s);
    m_tabs->setExpanding(false);
    m_tabs->setDrawBase(true);
    // QTabBar makes the first tab added the current one and emits currentChanged. The tabs are
    // added before that signal is connected, so showDay() does not run before there is a week to
    // show.
    for (const QString& name : dayNames)
        m_tabs->addTab(name);

    auto* groupLabel = new QLabel(u"频道组:"_s, this);
    m_groups->setObjectName(u"gridGroups"_s);
    m_groups->setAccessibleName(groupLabel->text());
    groupLabel->setBuddy(m_groups);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(m_scale.scaleX(4), m_scale.scaleY(2), m_scale.scaleX(4), m_scale.scaleY(2));
    top->setSpacing(m_scale.scaleX(4));
    top->addWidget(groupLabel);
    top->addWidget(m_groups);
    top->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, m_scale.scaleY(2), 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addWidget(m_tabs);
    layout->addWidget(m_view, 1);
    setFocusProxy(m_view);

    connect(m_groups, &ChannelGroupBox::channelsChosen, this, &ProgrammeGridWindow::chooseGroup);
    // rebuild() selects the tab itself and sets m_choosingDay meanwhile; without this test its
    // setCurrentIndex() would come back through showDay() and build the grid a second time. A tab
    // of -1 means that none is current.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) {
        if (!m_choosingDay && tab >= 0)
            showDay(tab);
    });
    connect(m_view, &ProgrammeGridView::activated, this, [this](int line, int cell) {
        const GridCell* shown = m_view->grid().cell(line, cell);
        if (shown != nullptr)
            Q_EMIT showInListingsRequested(m_view->grid().lines()[static_cast<std::size_t>(line)].channel,
                                           shown->dayIndex, shown->entry);
    });
    connect(m_view, &ProgrammeGridView::toggleRequested, this, [this](int line, int cell) {
        if (const GridCell* shown = m_view->grid().cell(line, cell))
            Q_EMIT toggleBookingRequested(shown->entry);
    });
    connect(m_minute, &QTimer::timeout, this, [this] {
        labelTabs(); // today's mark moves at midnight
        m_view->viewport()->update();
    });
    m_minute->start(repaintMs);

    resize(m_scale.scaleX(720), m_scale.scaleY(480));
}

ProgrammeGridWindow::~ProgrammeGridWindow() = default;

// Days are counted in the clock's time zone, not the system's. With a Wednesday as today the
// result is 2; on the Monday after the loaded week daysTo() gives 7, so the result is -1.
int ProgrammeGridWindow::todayIndex() const {
    const QDate today = QDateTime::fromMSecsSinceEpoch(m_clock.nowMs(), m_clock.timeZone()).date();
    const qint64 day = m_monday.daysTo(today);
    return day >= 0 && day < daysPerWeek ? static_cast<int>(day) : -1;
}

void ProgrammeGridWindow::labelTabs() {
    const int today = todayIndex();
    for (int day = 0; day < daysPerWeek; ++day) {
        const QDate date = m_monday.addDays(day);
        m_tabs->setTabText(day,
                           dayNames[day] + u' ' + QString::number(date.month()) + u'/' + QString::number(date.day()));
        // Every tab gets a colour, not just today's, or yesterday's would stay marked after
        // midnight.
        m_tabs->setTabTextColor(day, day == today ? todayLabel : palette().color(QPalette::WindowText));
    }
}

// Makes the grid of m_day and puts the cursor on `line` at `instant`, in seconds since the epoch.
// The day ends where the next one starts, not a fixed 24 hours later. The view must have the new
// grid before it scrolls, since the scroll position is worked out on that grid.
void ProgrammeGridWindow::rebuild(int line, std::int64_t instant) {
    const QTimeZone zone = m_clock.timeZone();
    const std::int64_t start = ProgrammeGridLayout::dayStart(m_monday, m_day, zone);
    const std::int64_t end = ProgrammeGridLayout::dayStart(m_monday, m_day + 1, zone);
    ProgrammeGridLayout grid(m_groups->channels(), start, end, GridMetrics::at(m_scale));
    const GridCursor position = GridCursor::at(grid, line, instant);
    m_view->setGrid(std::move(grid), position);
    m_view->scrollToInstant(position.anchor);
    m_choosingDay = true;
    m_tabs->setCurrentIndex(m_day);
    m_choosingDay = false;
    labelTabs();
}

void ProgrammeGridWindow::showToday() {
    // The week is set first because todayIndex() counts from m_monday. If today lies outside that
    // week, Monday is shown from its start.
    m_monday = ProgrammeGridLayout::weekMonday(m_catalog, m_clock.timeZone(), m_store.currentMonday());
    const int today = todayIndex();
    m_day = today >= 0 ? today : 0;
    const int line = std::max(0, m_view->position().line);
    rebuild(line, today >= 0 ? m_clock.nowSecs() : ProgrammeGridLayout::dayStart(m_monday, 0, m_clock.timeZone()));
}

void ProgrammeGridWindow::showDay(int dayIndex) {
    if (dayIndex < 0 || dayIndex >= daysPerWeek)
        return;
    // The same time of day on the other day.
    const std::int64_t timeOfDay = m_view->position().anchor - m_view->grid().dayStart();
    m_day = dayIndex;
    const std::int64_t start = ProgrammeGridLayout::dayStart(m_monday, m_day, m_clock.timeZone());
    rebuild(std::max(0, m_view->position().line), start + std::max<std::int64_t>(0, timeOfDay));
}

void ProgrammeGridWindow::reload() {
    const int line = std::max(0, m_view->position().line);
    const std::int64_t timeOfDay = m_view->position().anchor - m_view->grid().dayStart();
    const QDate monday = ProgrammeGridLayout::weekMonday(m_catalog, m_clock.timeZone(), m_store.currentMonday());
    if (monday != m_monday) {
        // Another week: today (or its Monday) again.
        m_monday = monday;
        showToday();
        return;
    }
    // rebuild() scrolls to the cursor's time, so the scroll values are saved before it and put
    // back after. Qt clamps them if the new ranges are smaller.
    const int h = m_view->horizontalScrollBar()->value();
    const int v = m_view->verticalScrollBar()->value();
    rebuild(line,
            ProgrammeGridLayout::dayStart(m_monday, m_day, m_clock.timeZone()) + std::max<std::int64_t>(0, timeOfDay));
    m_view->horizontalScrollBar()->setValue(h);
    m_view->verticalScrollBar()->setValue(v);
}

void ProgrammeGridWindow::refreshMarks() {
    m_view->viewport()->update();
}

void ProgrammeGridWindow::setChannelList(const ChannelList* channels) {
    m_groups->setChannelList(channels);
}

void ProgrammeGridWindow::favouritesChanged() {
    m_groups->favouritesChanged();
}

void ProgrammeGridWindow::chooseGroup() {
    if (m_monday.isNull())
        return; // not shown yet: showToday() makes the lines
    const std::vector<GridLine>& lines = m_view->grid().lines();
    const int line = m_view->position().line;
    const Channel* keep =
        line >= 0 && line < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(line)].channel : nullptr;
    const std::vector<const Channel*> channels = m_groups->channels();
    const auto found = std::find(channels.begin(), channels.end(), keep);
    const int kept = found != channels.end() ? static_cast<int>(found - channels.begin()) : 0;
    rebuild(kept, m_view->position().anchor);
}

} // namespace qarlin::gui
