#include "core/booking/ReminderService.h"

#include "core/platform/Settings.h"
#include "core/platform/SharedTexts.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <system_error>

using namespace Qt::StringLiterals;

namespace qarlin {

ReminderService::ReminderService(BookedList& list, const Clock& clock, NotificationScheduler& scheduler,
                                 WakeEvent& wake, std::function<void()> requestPurge, std::chrono::milliseconds recheck)
    : m_list(list), m_clock(clock), m_scheduler(scheduler), m_wake(wake), m_requestPurge(std::move(requestPurge)),
      m_recheck(std::max(recheck, std::chrono::milliseconds(1))) {}

ReminderService::~ReminderService() {
    if (m_thread.joinable())
        stopReminders();
}

QString ReminderService::reminderTitle() {
    return texts::productName.toString();
}

QString ReminderService::reminderText(const BookedProgram& row) {
    return row.channelLabel + u' ' + row.timeText + u' ' + row.title;
}

QString ReminderService::reminderText(const BookedProgram& row, int leadMinutes, const QTimeZone& zone) {
    if (leadMinutes <= 0)
        return reminderText(row);
    const QString begins = QDateTime::fromSecsSinceEpoch(row.start, zone).toString(u"HH:mm"_s);
    return reminderText(row) + u"（"_s + begins + u" 开始）"_s;
}

QString ReminderService::reminderText(const std::vector<const BookedProgram*>& rows, int leadMinutes,
                                      const QTimeZone& zone) {
    // One programme per channel and start.
    std::vector<const BookedProgram*> programmes;
    for (const BookedProgram* row : rows)
        if (std::none_of(programmes.begin(), programmes.end(), [row](const BookedProgram* seen) {
                return seen->start == row->start && QStringView(seen->channelLabel) == QStringView(row->channelLabel);
            }))
            programmes.push_back(row);
    if (programmes.empty())
        return {};
    if (programmes.size() == 1)
        return reminderText(*programmes.front(), leadMinutes, zone);
    QStringList names;
    QStringList starts;
    for (const BookedProgram* programme : programmes) {
        if (static_cast<std::size_t>(names.size()) < namedInGroup)
            names.append(programme->channelLabel + u' ' + programme->title);
        const QString begins = QDateTime::fromSecsSinceEpoch(programme->start, zone).toString(u"HH:mm"_s);
        if (!starts.contains(begins))
            starts.append(begins);
    }
    QString text = QString::number(programmes.size()) + u"个预订节目开始："_s + names.join(u'、');
    if (programmes.size() > namedInGroup)
        text += u'等';
    if (leadMinutes > 0)
        text += u"（"_s + starts.join(u'、') + u" 开始）"_s;
    return text;
}

void ReminderService::setLeadMinutes(int minutes) {
    m_leadMinutes = std::clamp(minutes, 0, Settings::maxReminderLeadMinutes);
}

bool ReminderService::startReminders() {
    if (m_thread.joinable())
        return true;
    m_stop = false;
    {
        std::lock_guard<std::mutex> guard(m_doneMutex);
        m_done = false;
    }
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void ReminderService::wakeReminders() {
    m_wake.set();
}

bool ReminderService::isRunning() const {
    return m_thread.joinable();
}

void ReminderService::stopReminders() {
    if (m_thread.joinable()) {
        m_stop = true;
        m_wake.set();
        {
            std::unique_lock<std::mutex> lock(m_doneMutex);
            m_doneChanged.wait_for(lock, stopWait, [this] { return m_done; });
        }
        // The thread only ever waits on the wake event (set above) or holds the booked-list lock
        // briefly, so it has ended or is about to; it is joined rather than left running on
        // state that is about to go away.
        m_thread.join();
    }
    if (const NotificationScheduler::Handle handle = m_handle.exchange(0))
        m_scheduler.withdraw(handle);
    m_list.clearBookedList();
}

std::optional<ReminderService::Choice> ReminderService::chooseNext() {
    bool purge = false;
    std::optional<Choice> choice = m_list.withRows([&](const BookedRows& rows) -> std::optional<Choice> {
        // Forget rows that left the list; ids are never reused, so what stays cannot match a new row.
        std::erase_if(m_remindedIds, [&](std::uint64_t id) {
            return std::none_of(rows.begin(), rows.end(), [id](const BookedProgram* row) { return row->id == id; });
        });
        const std::int64_t now = m_clock.nowSecs();
        const int leadMinutes = m_leadMinutes.load();
        const std::int64_t lead = std::int64_t{leadMinutes} * 60;
        const auto due = [&](const BookedProgram& row) { return std::max(row.start - lead, now); };
        const auto candidate = [&](const BookedProgram& row) {
            // start >= now, so the distance fits an unsigned count even at the ends of the range.
            return row.isBookedFrom(now) &&
                   static_cast<std::uint64_t>(row.start) - static_cast<std::uint64_t>(now) <
                       static_cast<std::uint64_t>(lookAheadSecs) &&
                   std::find(m_remindedIds.begin(), m_remindedIds.end(), row.id) == m_remindedIds.end();
        };
        const BookedProgram* chosen = nullptr;
        for (const BookedProgram* row : rows)
            if (candidate(*row) && (chosen == nullptr || row->start < chosen->start))
                chosen = row;
        if (!chosen)
            return std::nullopt;
        // Every row due when the chosen one is comes in the same notification.
        Choice made{{}, due(*chosen), {}};
        std::vector<const BookedProgram*> together;
        for (const BookedProgram* row : rows)
            if (candidate(*row) && due(*row) == made.due) {
                together.push_back(row);
                made.ids.push_back(row->id);
            }
        made.text = reminderText(together, leadMinutes, m_clock.timeZone());
        purge = chosen->start > now;
        return made;
    });
    if (purge && m_requestPurge)
        m_requestPurge();
    return choice;
}

void ReminderService::markReminded(const std::vector<std::uint64_t>& ids) {
    m_list.withRows([&](const BookedRows&) { m_remindedIds.insert(m_remindedIds.end(), ids.begin(), ids.end()); });
}

void ReminderService::waitUntil(std::int64_t dueMs) {
    while (!m_stop) {
        const std::int64_t remaining = dueMs - m_clock.nowMs();
        if (remaining <= 0)
            return;
        const auto slice = std::min<std::int64_t>(remaining, m_recheck.count());
        if (m_wake.waitFor(std::chrono::milliseconds(slice)))
            return;
    }
}

void ReminderService::run() {
    while (!m_stop) {
        const std::optional<Choice> choice = chooseNext();
        if (m_stop)
            break;
        if (choice) {
            const QDateTime due = QDateTime::fromSecsSinceEpoch(choice->due, m_clock.timeZone());
            m_handle = m_scheduler.arm(due, reminderTitle(), choice->text);
            ++m_cycles;
            waitUntil(choice->due * 1000);
            if (const NotificationScheduler::Handle handle = m_handle.exchange(0))
                m_scheduler.withdraw(handle);
            // Only a row whose reminder has come is done with. A wake before it (the list changed)
            // chooses again among all rows, this one included, so its reminder is not lost; a row
            // that has come is not chosen again, nor are the rows it reminded of with it.
            if (m_clock.nowSecs() >= choice->due)
                markReminded(choice->ids);
        } else {
            ++m_cycles;
            m_wake.wait();
        }
    }
    {
        std::lock_guard<std::mutex> guard(m_doneMutex);
        m_done = true;
    }
    m_doneChanged.notify_all();
}

} // namespace qarlin
