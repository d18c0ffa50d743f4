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

namespace {

// "已开始10分钟", or "刚刚开始" within its first minute.
QString startedFor(std::int64_t start, std::int64_t now) {
    const std::int64_t minutes = (now - start) / 60;
    if (minutes <= 0)
        return u"刚刚开始"_s;
    return u"已开始"_s + QString::number(minutes) + u"分钟"_s;
}

// The first few of `names` joined, with "等" when some were left out.
QString firstFew(const QStringList& names) {
    QString text = names.mid(0, static_cast<qsizetype>(ReminderService::namedInGroup)).join(u'、');
    if (static_cast<std::size_t>(names.size()) > ReminderService::namedInGroup)
        text += u'等';
    return text;
}

} // namespace

QString ReminderService::startedText(const std::vector<StartedBooking>& onAir, std::int64_t now) {
    if (onAir.empty())
        return {};
    const auto started = [now](const StartedBooking& b) -> QString {
        return u"（"_s + startedFor(b.start, now) + u"）"_s;
    };
    if (onAir.size() == 1) {
        const StartedBooking& only = onAir.front();
        return only.channel + u' ' + only.timeText + u' ' + only.title + started(only);
    }
    QStringList names;
    for (const StartedBooking& b : onAir)
        names.append(b.channel + u' ' + b.title + started(b));
    return QString::number(onAir.size()) + u"个预订节目已开始："_s + firstFew(names);
}

QString ReminderService::snoozedText(const std::vector<RemindedProgramme>& programmes, std::int64_t due,
                                     const QTimeZone& zone) {
    std::vector<RemindedProgramme> begun;
    QStringList texts;
    for (const RemindedProgramme& programme : programmes)
        if (programme.start <= due)
            begun.push_back(programme);
    if (!begun.empty())
        texts << startedText(begun, due);
    for (const RemindedProgramme& programme : programmes)
        if (programme.start > due)
            texts << programme.channel + u' ' + programme.timeText + u' ' + programme.title + u"（"_s +
                         QDateTime::fromSecsSinceEpoch(programme.start, zone).toString(u"HH:mm"_s) + u" 开始）"_s;
    return texts.join(u"；"_s);
}

QString ReminderService::missedText(const std::vector<StartedBooking>& ended) {
    if (ended.empty())
        return {};
    QStringList names;
    for (const StartedBooking& b : ended)
        names.append(b.channel + u' ' + b.timeText + u' ' + b.title);
    return u"错过了"_s + QString::number(ended.size()) + u"个预订节目："_s + firstFew(names);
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

void ReminderService::keepRecord(ReminderRecord& record, std::function<void()> requestCatchUp) {
    m_record = &record;
    m_requestCatchUp = std::move(requestCatchUp);
}

StartedBookings ReminderService::catchUp(const ChannelCatalog& catalog, const RuleList& rules) {
    if (!m_record)
        return {};
    // What another program noted since (remind hands over to the desktop program and back).
    m_record->load();
    const std::int64_t now = m_clock.nowSecs();
    const std::int64_t since = std::max(m_record->through().value_or(now - firstLookBackSecs), now - lookAheadSecs);
    StartedBookings started = StartedBookings::find(catalog, rules, since, now, *m_record);
    const QDateTime at = QDateTime::fromSecsSinceEpoch(now, m_clock.timeZone());
    if (!started.onAir.empty())
        m_scheduler.armReminder(at, reminderTitle(), startedText(started.onAir, now), started.onAir);
    if (!started.ended.empty())
        m_scheduler.arm(at, reminderTitle(), missedText(started.ended));
    for (const std::vector<StartedBooking>* list : {&started.onAir, &started.ended})
        for (const StartedBooking& booking : *list)
            m_record->add(booking.channel, booking.start);
    // Everything that began before now is dealt with; the thread takes over from here.
    m_record->advanceTo(now);
    m_record->save();
    m_caughtUp = true;
    m_wake.set();
    return started;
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
    // Whoever starts the thread again catches up first.
    m_caughtUp = false;
    if (m_record)
        m_record->save();
    m_list.clearBookedList();
}

std::optional<ReminderService::Choice> ReminderService::chooseNext() {
    bool purge = false;
    std::vector<ReminderRecord::Snooze> snoozes;
    if (m_record)
        snoozes = m_record->pendingSnoozes();
    std::optional<Choice> choice = m_list.withRows([&](const BookedRows& rows) -> std::optional<Choice> {
        // Forget rows that left the list; ids are never reused, so what stays cannot match a new row.
        std::erase_if(m_remindedIds, [&](std::uint64_t id) {
            return std::none_of(rows.begin(), rows.end(), [id](const BookedProgram* row) { return row->id == id; });
        });
        const std::int64_t now = m_clock.nowSecs();
        // With a record, starts from its instant on are due: a row that began in the moment
        // between a catch-up and this choice is reminded here, the catch-up took the ones before.
        const std::int64_t from = m_record ? std::min(now, m_record->through().value_or(now)) : now;
        if (m_record)
            m_record->advanceTo(now);
        const int leadMinutes = m_leadMinutes.load();
        const std::int64_t lead = std::int64_t{leadMinutes} * 60;
        const auto due = [&](const BookedProgram& row) { return std::max(row.start - lead, now); };
        const auto candidate = [&](const BookedProgram& row) {
            // start >= now here, so the distance fits an unsigned count even at the ends of the range.
            return row.isBookedFrom(from) &&
                   (row.start < now || static_cast<std::uint64_t>(row.start) - static_cast<std::uint64_t>(now) <
                                           static_cast<std::uint64_t>(lookAheadSecs)) &&
                   std::find(m_remindedIds.begin(), m_remindedIds.end(), row.id) == m_remindedIds.end() &&
                   !(m_record && m_record->holds(row.channelLabel, row.start));
        };
        // A snooze that came due while nothing reminded comes at once, unless its programme is over.
        const auto snoozeDue = [now](const ReminderRecord::Snooze& snooze) { return std::max(snooze.due, now); };
        std::erase_if(snoozes, [&](const ReminderRecord::Snooze& snooze) {
            return snooze.programme.hasEndedBy(snoozeDue(snooze));
        });
        const BookedProgram* chosen = nullptr;
        for (const BookedProgram* row : rows)
            if (candidate(*row) && (chosen == nullptr || row->start < chosen->start))
                chosen = row;
        if (!chosen && snoozes.empty())
            return std::nullopt;
        Choice made;
        made.due = chosen ? due(*chosen) : snoozeDue(snoozes.front());
        for (const ReminderRecord::Snooze& snooze : snoozes)
            made.due = std::min(made.due, snoozeDue(snooze));
        // Every row and snooze due when the earliest is comes in the same notification.
        std::vector<const BookedProgram*> together;
        if (chosen)
            for (const BookedProgram* row : rows)
                if (candidate(*row) && due(*row) == made.due) {
                    together.push_back(row);
                    made.ids.push_back(row->id);
                    made.programmes.emplace_back(QString(row->channelLabel), row->start);
                    made.about.push_back({QString(row->channelLabel), row->timeText.toString(), row->title.toString(),
                                          row->start, row->until});
                }
        std::vector<RemindedProgramme> again;
        for (const ReminderRecord::Snooze& snooze : snoozes)
            if (snoozeDue(snooze) == made.due) {
                made.snoozes.push_back(snooze);
                again.push_back(snooze.programme);
                made.about.push_back(snooze.programme);
            }
        QStringList texts;
        if (!together.empty())
            texts << reminderText(together, leadMinutes, m_clock.timeZone());
        if (!again.empty())
            texts << snoozedText(again, made.due, m_clock.timeZone());
        made.text = texts.join(u"；"_s);
        purge = chosen && chosen->start > now;
        return made;
    });
    if (purge && m_requestPurge)
        m_requestPurge();
    return choice;
}

std::vector<RemindedProgramme> ReminderService::snooze(const std::vector<RemindedProgramme>& programmes) {
    if (!m_record)
        return {};
    const std::int64_t due = m_clock.nowSecs() + snoozeSecs;
    std::vector<RemindedProgramme> snoozed;
    for (const RemindedProgramme& programme : programmes)
        if (!programme.hasEndedBy(due)) {
            m_record->addSnooze(due, programme);
            snoozed.push_back(programme);
        }
    if (!snoozed.empty()) {
        m_record->save();
        m_wake.set();
    }
    return snoozed;
}

void ReminderService::markReminded(const Choice& choice) {
    m_list.withRows(
        [&](const BookedRows&) { m_remindedIds.insert(m_remindedIds.end(), choice.ids.begin(), choice.ids.end()); });
    if (!m_record)
        return;
    for (const auto& [channel, start] : choice.programmes)
        m_record->add(channel, start);
    for (const ReminderRecord::Snooze& snooze : choice.snoozes)
        m_record->finishSnooze(snooze.due, snooze.programme);
    m_record->save();
}

void ReminderService::askForCatchUp() {
    m_caughtUp = false;
    if (m_requestCatchUp)
        m_requestCatchUp();
}

void ReminderService::waitUntil(std::int64_t dueMs) {
    while (!m_stop) {
        const std::int64_t remaining = dueMs - m_clock.nowMs();
        if (remaining <= 0)
            return;
        const auto slice = std::min<std::int64_t>(remaining, m_recheck.count());
        if (m_wake.waitFor(std::chrono::milliseconds(slice)) || recordChanged())
            return;
    }
}

bool ReminderService::recordChanged() {
    return m_record && m_record->load();
}

void ReminderService::run() {
    while (!m_stop) {
        if (m_record && !m_caughtUp) {
            // The owner reminds of what began unseen first; catchUp wakes the thread.
            ++m_cycles;
            m_wake.wait();
            continue;
        }
        const std::optional<Choice> choice = chooseNext();
        if (m_stop)
            break;
        if (choice) {
            const QDateTime due = QDateTime::fromSecsSinceEpoch(choice->due, m_clock.timeZone());
            m_handle = m_scheduler.armReminder(due, reminderTitle(), choice->text, choice->about);
            ++m_cycles;
            waitUntil(choice->due * 1000);
            if (const NotificationScheduler::Handle handle = m_handle.exchange(0))
                m_scheduler.withdraw(handle);
            // Only a row whose reminder has come is done with. A wake before it (the list changed)
            // chooses again among all rows, this one included, so its reminder is not lost; a row
            // that has come is not chosen again, nor are the rows it reminded of with it.
            if (m_clock.nowSecs() >= choice->due)
                markReminded(*choice);
        } else {
            ++m_cycles;
            if (!m_record)
                m_wake.wait();
            // With a record, nothing armed still re-reads it: a snooze noted elsewhere comes up.
            while (m_record && !m_wake.waitFor(m_recheck) && !m_stop && !recordChanged()) {
            }
        }
        // Woken well after the due instant: the clock jumped past it (a suspend, the clock set on,
        // the process stopped), and programmes may have begun that no choice saw. A jump that
        // stays short of the next due instant passes no start, so it needs nothing.
        if (m_record && !m_stop && choice && m_clock.nowMs() - choice->due * 1000 > jumpTolerance.count())
            askForCatchUp();
    }
    {
        std::lock_guard<std::mutex> guard(m_doneMutex);
        m_done = true;
    }
    m_doneChanged.notify_all();
}

} // namespace qarlin
