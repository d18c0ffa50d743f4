/*
 * Joins the group filter, the list, the model and the delegate, and keeps the rows in step with
 * the clock through a single-shot timer. Choosing a group, reloading and each timer shot first
 * bring the model up to date and then call armFollowing, which asks nextChangeAt for the next
 * instant. The timer is armed only while the window is visible. Row numbers from the list are
 * resolved to the model's Row before a request is passed on to the owner.
 */
#include "gui/onnow/OnNowWindow.h"

#include "gui/controls/AccessibleEvents.h"
#include "gui/controls/ChannelGroupBox.h"
#include "gui/onnow/OnNowList.h"
#include "gui/onnow/OnNowModel.h"
#include "gui/onnow/OnNowRowDelegate.h"
#include "gui/preview/ProgramListBox.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace qarlin::gui {

namespace {

// A change further away than this is met by a timer that fires on the way and arms again.
constexpr std::int64_t longestWaitMs = 60 * 60 * 1000;

} // namespace

QString OnNowWindow::title() {
    return u"正在播出"_s;
}

// Members are initialised in the order the header declares them, so m_model must stay declared
// before m_delegate, which takes a reference to it.
OnNowWindow::OnNowWindow(const ChannelCatalog& catalog, const Clock& clock, const ScreenScale& scale, QWidget* parent)
    : QWidget(parent, Qt::Window), m_catalog(catalog), m_clock(clock), m_scale(scale),
      m_model(new OnNowModel(clock, this)), m_delegate(new OnNowRowDelegate(*m_model, scale, this)),
      m_groupLabel(new QLabel(u"频道组:"_s, this)), m_groups(new ChannelGroupBox(catalog, this)),
      m_list(new OnNowList(this)) {
    setObjectName(u"OnNowWindow"_s);
    setWindowTitle(title());
    setAccessibleName(title());
    setFont(m_scale.dialogFont());

    m_groups->setObjectName(u"onNowGroups"_s);
    m_groupLabel->setBuddy(m_groups);
    m_groups->setAccessibleName(m_groupLabel->text());

    m_list->setObjectName(u"onNowList"_s);
    m_list->setAccessibleName(title());
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    // The delegate fills just the rows; this gives the empty area below them the same colour, also
    // while the window is inactive or disabled.
    QPalette palette = m_list->viewport()->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, ProgramListBox::background);
    m_list->viewport()->setPalette(palette);

    // Every channel name fits its column, within the lists' widest channel column.
    const QFontMetrics metrics(font());
    // The column ends up between 48 and 128 scaled pixels wide. It is measured over the whole
    // catalog and not the chosen group, so it keeps its place when the group changes. setFont has
    // to come earlier, because the metrics are those of the window's font.
    int widest = m_scale.scaleX(48);
    m_catalog.forEachChannel(
        [&](const Channel& channel) { widest = std::max(widest, metrics.horizontalAdvance(channel.displayName)); });
    m_delegate->setChannelColumnWidth(std::min(widest, m_scale.scaleX(128)));

    auto* top = new QHBoxLayout;
    top->setContentsMargins(m_scale.scaleX(4), m_scale.scaleY(4), m_scale.scaleX(4), m_scale.scaleY(2));
    top->setSpacing(m_scale.scaleX(4));
    top->addWidget(m_groupLabel);
    top->addWidget(m_groups, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(top);
    layout->addWidget(m_list, 1);
    setTabOrder(m_groups, m_list);

    m_follow.setSingleShot(true);
    connect(&m_follow, &QTimer::timeout, this, &OnNowWindow::followClock);
    connect(m_groups, &ChannelGroupBox::channelsChosen, this, &OnNowWindow::chooseGroup);
    connect(m_list, &OnNowList::shownRequested, this, &OnNowWindow::onShownRequested);
    connect(m_list, &OnNowList::toggleRequested, this, &OnNowWindow::onToggleRequested);
    // A row that moved on to the next programme reads anew; the minutes counting down are left
    // unsaid, or every row would speak each minute.
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
                if (roles.isEmpty())
                    for (int row = first.row(); row <= last.row(); ++row)
                        announceChange(m_list, QAccessible::NameChanged, row);
            });

    // Fills the rows directly and not through chooseGroup, so the timer stays unarmed until the
    // window is opened.
    m_model->setChannels(m_groups->channels());
    resize(m_scale.scaleX(420), m_scale.scaleY(520));
}

OnNowWindow::~OnNowWindow() = default;

void OnNowWindow::setChannelList(const ChannelList* channels) {
    m_groups->setChannelList(channels);
}

void OnNowWindow::favouritesChanged() {
    m_groups->favouritesChanged();
}

void OnNowWindow::chooseGroup() {
    const OnNowModel::Row* chosen = m_model->rowAt(m_list->currentRow());
    // The channel is remembered, not the row number: the reset clears the list's current index,
    // and the channel may stand elsewhere in the new group. `chosen` points into the model's rows
    // and must not be used after setChannels.
    const Channel* keep = chosen != nullptr ? chosen->channel : nullptr;
    m_model->setChannels(m_groups->channels());
    // A channel missing from the new group, or no earlier choice, gives -1, which becomes the
    // first row.
    const int row = std::max(0, m_model->rowOf(keep));
    if (m_model->rowCount() > 0)
        m_list->setCurrentIndex(m_model->index(row));
    armFollowing();
}

void OnNowWindow::open() {
    // Showing comes before reload(), because armFollowing leaves the timer stopped while
    // isVisible() is false.
    show();
    reload();
    raise();
    activateWindow();
    m_list->setFocus(Qt::OtherFocusReason);
}

void OnNowWindow::reload() {
    const OnNowModel::Row* chosen = m_model->rowAt(m_list->currentRow());
    const Channel* keep = chosen != nullptr ? chosen->channel : nullptr;
    // The order of the channels stays the same here, but the model is still reset, so the current
    // row has to be set again.
    m_model->reload();
    const int row = std::max(0, m_model->rowOf(keep));
    if (m_model->rowCount() > 0)
        m_list->setCurrentIndex(m_model->index(row));
    armFollowing();
}

void OnNowWindow::bookingsChanged() {
    m_model->bookingsChanged();
}

void OnNowWindow::followClock() {
    m_model->advance();
    // The timer fires once per start, so following the clock would end here without arming it
    // again.
    armFollowing();
}

void OnNowWindow::armFollowing() {
    const std::optional<std::int64_t> next = m_model->nextChangeAt();
    if (!next || !isVisible()) {
        m_follow.stop();
        return;
    }
    // A change at second 5000 with the clock at 4997250 ms gives a wait of 2750 ms. One already
    // past gives 0 and fires from the event loop at once; one three hours away is cut to an hour,
    // after which followClock arms the timer for the rest.
    const std::int64_t waitMs = std::clamp<std::int64_t>(*next * 1000 - m_clock.nowMs(), 0, longestWaitMs);
    m_follow.start(static_cast<int>(waitMs));
}

int OnNowWindow::followInterval() const {
    // A stopped QTimer keeps its last interval, so isActive() has to be asked first.
    return m_follow.isActive() ? m_follow.interval() : -1;
}

void OnNowWindow::onShownRequested(int row) {
    const OnNowModel::Row* shown = m_model->rowAt(row);
    if (shown == nullptr)
        return;
    // The day goes with the entry chosen: currentDay and nextDay can differ, for instance around
    // midnight.
    if (shown->current != nullptr)
        Q_EMIT showRequested(shown->channel, shown->currentDay, shown->current);
    else if (shown->next != nullptr)
        Q_EMIT showRequested(shown->channel, shown->nextDay, shown->next);
}

void OnNowWindow::onToggleRequested(int row) {
    const OnNowModel::Row* shown = m_model->rowAt(row);
    if (shown == nullptr || shown->current == nullptr)
        return;
    // The receiver of the signal decides whether the booking changes, so the state is compared
    // before and after, and nothing is announced when it stayed the same. This needs a receiver
    // that acts before the emit returns.
    const bool booked = shown->current->isBooked();
    Q_EMIT toggleRequested(shown->current);
    if (shown->current->isBooked() != booked)
        announceChange(m_list, QAccessible::NameChanged, row);
}

void OnNowWindow::keyPressEvent(QKeyEvent* event) {
    // Escape together with a modifier is left to QWidget.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OnNowWindow::hideEvent(QHideEvent* event) {
    // A hidden window needs no updates; open() reads every row afresh and arms the timer again.
    m_follow.stop();
    QWidget::hideEvent(event);
}

} // namespace qarlin::gui
