/*
 * Keeps one row per channel, found through ChannelAirtimes at a stored instant, m_now, and answers
 * the view's roles from those rows. setChannels and reload reset the whole model, while advance
 * sets m_now to the clock and reads again just the rows whose next programme has started.
 * nextChangeAt tells the owner when to call advance next. Texts and figures are computed from
 * m_now, not from the clock, so repaints between two updates agree with each other.
 */
#include "gui/onnow/OnNowModel.h"

#include "core/schedule/OnAir.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace qarlin::gui {

namespace {

// The shared row behind a row OnAir found, so the model's copy keeps it alive across a reload.
EntryPtr shared(const Channel& channel, const ChannelRow& row) {
    if (!row)
        return nullptr;
    // The match is by address, so two entries with the same time and title are not confused.
    // row.dayIndex must be a valid index into channel.days.
    for (const DayRow& entry : channel.days[static_cast<std::size_t>(row.dayIndex)])
        if (entry.get() == row.entry)
            return entry;
    return nullptr;
}

int bookingOf(const ProgramEntry* entry) {
    if (entry == nullptr || !entry->isBooked())
        return 0;
    // bookedByRule counts only once isBooked() holds; a value other than 1 reads as a booking by
    // the user.
    return entry->bookedByRule == 1 ? 2 : 1;
}

// The roles a minute passing changes on a row that stays.
const QList<int> progressRoles{Qt::DisplayRole, Qt::AccessibleTextRole, OnNowModel::ProgressRole,
                               OnNowModel::RemainingRole};
const QList<int> bookingRoles{Qt::DisplayRole, Qt::AccessibleTextRole, OnNowModel::BookedRole};

} // namespace

OnNowModel::OnNowModel(const Clock& clock, QObject* parent) : QAbstractListModel(parent), m_clock(clock) {}

OnNowModel::Row OnNowModel::readRow(const Channel* channel, std::int64_t now) const {
    const OnAir air = ChannelAirtimes(*channel).at(now);
    return Row{channel, shared(*channel, air.current), air.current ? air.current.dayIndex : -1,
               shared(*channel, air.next), air.next ? air.next.dayIndex : -1};
}

void OnNowModel::setChannels(std::vector<const Channel*> channels) {
    beginResetModel();
    // One instant serves all rows, so no two channels are read at different times.
    m_now = m_clock.nowSecs();
    m_rows.clear();
    m_rows.reserve(channels.size());
    for (const Channel* channel : channels)
        m_rows.push_back(readRow(channel, m_now));
    endResetModel();
}

void OnNowModel::reload() {
    // The channel pointers are copied out first because setChannels clears m_rows. They are
    // dereferenced again there, so the channels must outlive a reload of the listings.
    std::vector<const Channel*> channels;
    channels.reserve(m_rows.size());
    for (const Row& row : m_rows)
        channels.push_back(row.channel);
    setChannels(std::move(channels));
}

void OnNowModel::advance() {
    const std::int64_t before = m_now;
    m_now = m_clock.nowSecs();
    const int count = rowCount();
    for (int i = 0; i < count; ++i) {
        Row& row = m_rows[static_cast<std::size_t>(i)];
        // A programme ends when the next one starts; a row without a next one has no known end and
        // stays. The new row is looked up at m_now instead of stepping on by one programme, so a
        // long gap between calls needs no loop.
        if (row.next != nullptr && row.next->start <= m_now) {
            row = readRow(row.channel, m_now);
            // Sending no roles means that everything in the row may have changed. OnNowWindow
            // relies on the empty list to announce this row and not the ones that merely count
            // down.
            Q_EMIT dataChanged(index(i), index(i));
        } else if (progressOf(row, before) != progressOf(row, m_now) ||
                   remainingMinutesOf(row, before) != remainingMinutesOf(row, m_now)) {
            Q_EMIT dataChanged(index(i), index(i), progressRoles);
        }
    }
}

std::optional<std::int64_t> OnNowModel::nextChangeAt() const {
    std::optional<std::int64_t> earliest;
    const auto consider = [&earliest](std::int64_t at) {
        if (!earliest || at < *earliest)
            earliest = at;
    };
    for (const Row& row : m_rows) {
        if (row.next == nullptr)
            continue;
        const std::int64_t end = row.next->start;
        consider(end);
        // The minutes left drop by one each time the time left passes a whole number of minutes.
        const int remaining = remainingMinutesOf(row, m_now);
        // With the end at 10000 and m_now at 9850, 150 seconds are left, shown as 3 minutes; the
        // change comes at 10000 - 60 * 2 = 9880, when 120 seconds read as 2. In the last minute,
        // or with nothing on the air (-1), the end alone counts.
        if (remaining > 1)
            consider(end - 60 * static_cast<std::int64_t>(remaining - 1));
    }
    return earliest;
}

void OnNowModel::bookingsChanged() {
    // An empty model has no valid first or last index to name. The rows are not read again:
    // bookingOf asks the entry itself whenever data() is called.
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), bookingRoles);
}

const OnNowModel::Row* OnNowModel::rowAt(int row) const {
    if (row < 0 || row >= rowCount())
        return nullptr;
    return &m_rows[static_cast<std::size_t>(row)];
}

int OnNowModel::rowOf(const Channel* channel) const {
    // A channel that is not shown gives -1, and so does null, since readRow dereferences every
    // channel it stores.
    const auto found =
        std::find_if(m_rows.begin(), m_rows.end(), [channel](const Row& row) { return row.channel == channel; });
    return found == m_rows.end() ? -1 : static_cast<int>(found - m_rows.begin());
}

int OnNowModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int OnNowModel::progressOf(const Row& row, std::int64_t now) {
    if (row.current == nullptr || row.next == nullptr)
        return -1;
    const std::int64_t length = row.next->start - row.current->start;
    // Guards the division below against two programmes listed at the same start.
    if (length <= 0)
        return -1;
    // The clamp keeps the result within 0 to 1000 even when now lies outside the programme. Start
    // 1000, next start 4600 and now 1900 give 900 * 1000 / 3600 = 250.
    const std::int64_t passed = std::clamp<std::int64_t>(now - row.current->start, 0, length);
    return static_cast<int>(passed * 1000 / length);
}

int OnNowModel::remainingMinutesOf(const Row& row, std::int64_t now) {
    if (row.current == nullptr || row.next == nullptr)
        return -1;
    const std::int64_t left = std::max<std::int64_t>(row.next->start - now, 0);
    // Adding 59 rounds up: 61 seconds read as 2 minutes, 60 as 1, and 0 stays 0.
    return static_cast<int>((left + 59) / 60);
}

QString OnNowModel::rowText(const Row& row) const {
    QStringList parts{row.channel->displayName};
    if (row.current != nullptr) {
        parts << row.current->timeText << row.current->title;
        const int booking = bookingOf(row.current.get());
        if (booking != 0)
            parts << (booking == 2 ? u"规则预订"_s : u"已预订"_s);
        const int remaining = remainingMinutesOf(row, m_now);
        if (remaining >= 0)
            parts << u"还剩%1分钟"_s.arg(remaining);
    } else if (row.next == nullptr) {
        parts << u"无节目"_s;
    }
    if (row.next != nullptr)
        parts << u"接下来"_s << row.next->timeText << row.next->title;
    return parts.join(u' ');
}

QVariant OnNowModel::data(const QModelIndex& index, int role) const {
    const Row* row = rowAt(index.row());
    if (row == nullptr || index.column() != 0)
        return {};
    const ProgramEntry* current = row->current.get();
    const ProgramEntry* next = row->next.get();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return rowText(*row);
    case ChannelNameRole:
        return row->channel->displayName;
    case CurrentTimeRole:
        return current != nullptr ? QString(current->timeText) : QString();
    case CurrentTitleRole:
        return current != nullptr ? QString(current->title) : QString();
    case ProgressRole:
        return progressOf(*row, m_now);
    case RemainingRole:
        return remainingMinutesOf(*row, m_now);
    case NextTimeRole:
        return next != nullptr ? QString(next->timeText) : QString();
    case NextTitleRole:
        return next != nullptr ? QString(next->title) : QString();
    case BookedRole:
        return bookingOf(current);
    default:
        return {};
    }
}

QHash<int, QByteArray> OnNowModel::roleNames() const {
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(ChannelNameRole, "channel");
    names.insert(CurrentTimeRole, "time");
    names.insert(CurrentTitleRole, "title");
    names.insert(ProgressRole, "progress");
    names.insert(RemainingRole, "remaining");
    names.insert(NextTimeRole, "nextTime");
    names.insert(NextTitleRole, "nextTitle");
    names.insert(BookedRole, "booked");
    return names;
}

} // namespace qarlin::gui
