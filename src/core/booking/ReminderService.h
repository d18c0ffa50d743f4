#pragma once

// ReminderService: one thread that keeps the notification of the earliest booked start armed.
//
//   WakeEvent wake;
//   DesktopNotificationScheduler scheduler(clock, wake);       // sets `wake` when a reminder is due
//   ReminderService reminders(list, clock, scheduler, wake, [&] { post purge request to GUI; });
//   reminders.startReminders();
//   ... list.rebuildBookedList(rules); reminders.wakeReminders();
//   reminders.stopReminders();                                 // at the end; also in the destructor
//
// Each cycle the thread chooses, under the booked-list lock, the row with the earliest start
// within seven days (start not earlier than now; first in list order on ties; not a row whose
// reminder already came while it was armed, as long as that row is in the list), arms one
// notification for it (title "卡林", text channel + " " + day and time + " " + title) and waits
// until it is due by the clock, the scheduler sets the wake event, or wakeReminders is called; it
// then withdraws the notification and chooses again. Rows due at the same moment share that one
// notification, which counts and names them ("3个预订节目开始：CCTV-1 新闻联播、…"), so a rule
// over many channels brings one reminder, not one per channel.
//
// With a lead time (setLeadMinutes) the notification is due that many minutes before the start
// and its text adds when the programme begins; a row booked when less than the lead is left
// before its start is reminded at once rather than not at all.
//
// The wait re-reads the clock at least every `recheck`, so a clock change or a suspend neither
// delays nor advances a reminder. It only reads the booked list; when the chosen start lies in
// the future it calls `requestPurge` so the owner thread can run purgePastRows.

#include "core/booking/BookedList.h"
#include "core/platform/Clock.h"
#include "core/platform/NotificationScheduler.h"
#include "core/platform/WakeEvent.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace qarlin {

class ReminderService final {
public:
    static constexpr std::int64_t lookAheadSecs = 604800;
    static constexpr std::chrono::milliseconds stopWait{5000};
    static constexpr std::chrono::milliseconds defaultRecheck{60000};
    // Programmes a shared reminder names; the others are counted only.
    static constexpr std::size_t namedInGroup = 3;

    ReminderService(BookedList& list, const Clock& clock, NotificationScheduler& scheduler, WakeEvent& wake,
                    std::function<void()> requestPurge, std::chrono::milliseconds recheck = defaultRecheck);
    ~ReminderService();
    ReminderService(const ReminderService&) = delete;
    ReminderService& operator=(const ReminderService&) = delete;

    // Starts the thread; false when it could not start (the program then runs without reminders).
    bool startReminders();
    // Makes the thread choose again (the booked list changed).
    void wakeReminders();
    // Ends the thread, withdraws what is still armed and clears the booked list. Runs on the
    // thread that owns the booked list.
    void stopReminders();

    bool isRunning() const;
    // Minutes (0-60) by which each reminder comes before its start; 0, at the start, by default.
    // Takes effect from the next choice.
    void setLeadMinutes(int minutes);
    int leadMinutes() const { return m_leadMinutes.load(); }
    // How many choose-and-arm steps the thread has completed (for tests and diagnostics).
    std::uint64_t cycleCount() const { return m_cycles.load(); }

    // Title text 131.
    static QString reminderTitle();
    // channelLabel + " " + timeText + " " + title
    static QString reminderText(const BookedProgram& row);
    // The text of a reminder that comes `leadMinutes` early: as above, followed by the start's
    // time of day in `zone` ("CCTV-1 周一 19:00 新闻联播（19:00 开始）"); with lead 0 just the above.
    static QString reminderText(const BookedProgram& row, int leadMinutes, const QTimeZone& zone);
    // The text of one reminder for rows due together: the single row's text when they are one
    // programme (two rules may book one twice), else the count and the first programmes by channel
    // and title, "3个预订节目开始：CCTV-1 新闻联播、CCTV-4 新闻联播、CCTV-7 军事报道", with "等" after
    // the names when there are more, and with a lead the starts ("（19:00 开始）").
    static QString reminderText(const std::vector<const BookedProgram*>& rows, int leadMinutes, const QTimeZone& zone);

private:
    struct Choice {
        std::vector<std::uint64_t> ids; // the rows the notification reminds of
        // When the notification is due: the start less the lead, but not before the choice.
        std::int64_t due = 0;
        QString text;
    };

    void run();
    std::optional<Choice> chooseNext();
    void markReminded(const std::vector<std::uint64_t>& ids);
    // Waits until `dueMs` by the clock or until woken; re-reads the clock every `m_recheck`.
    void waitUntil(std::int64_t dueMs);

    BookedList& m_list;
    const Clock& m_clock;
    NotificationScheduler& m_scheduler;
    WakeEvent& m_wake;
    std::function<void()> m_requestPurge;
    const std::chrono::milliseconds m_recheck;

    std::atomic<bool> m_stop{false};
    std::atomic<int> m_leadMinutes{0};
    std::atomic<std::uint64_t> m_cycles{0};
    std::atomic<NotificationScheduler::Handle> m_handle{0};
    // Rows whose instant came while their notification was armed; under the booked-list lock.
    // Kept by id, and only while the row is in the list.
    std::vector<std::uint64_t> m_remindedIds;
    std::thread m_thread;
    std::mutex m_doneMutex;
    std::condition_variable m_doneChanged;
    bool m_done = false;
};

} // namespace qarlin
