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
//
// With a record (keepRecord) the service never reminds of a programme the record holds, and
// notes each reminder there. The booked list has no programme that has started, so what began
// while nothing reminded is caught up by the owner thread, which reads the listings: catchUp()
// reminds at once of the booked programmes on the air since the record's last instant ("已开始
// 10分钟") and names in one notification those that began and ended meanwhile ("错过了2个预订
// 节目：…"). Until the first catchUp the thread reminds of nothing; when it finds the clock has
// jumped past a due instant (a suspend, the clock set on) it stops again and calls `requestCatchUp`, so the
// owner catches up and the thread goes on from there, without a gap and without a repeat.
//
// Each notification says which programmes it reminds of (armReminder), so a scheduler that offers
// actions can act on them. snooze() ("稍后提醒") puts a reminder off by `snoozeSecs`: the record
// keeps it, the thread reminds of it again at that instant ("（已开始N分钟）"), and one whose
// programme has ended by then is not reminded again at all. The thread reads the record again at
// every re-check, so a snooze that `remind` noted while this program reminds comes here in time.

#include "core/booking/BookedList.h"
#include "core/booking/ReminderRecord.h"
#include "core/booking/StartedBookings.h"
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
    // How far catch-up looks back when the record has no instant yet (its first run).
    static constexpr std::int64_t firstLookBackSecs = 86400;
    // How long after a reminder's due instant the thread may wake before it counts as a jump.
    static constexpr std::chrono::milliseconds jumpTolerance{60000};
    // How long "稍后提醒" puts a reminder off.
    static constexpr std::int64_t snoozeSecs = 300;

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

    // Keeps `record` (before startReminders): reminders are noted there and what it holds is not
    // reminded again. `requestCatchUp` is called from the thread after a clock jump; the owner
    // thread should then run catchUp.
    void keepRecord(ReminderRecord& record, std::function<void()> requestCatchUp);
    // On the owner thread, with the listings loaded: reminds at once of the booked programmes
    // that started since the record's last instant and are on the air, names those that have
    // ended in one notification, notes both and lets the thread go on. Returns what it found;
    // nothing without a record.
    StartedBookings catchUp(const ChannelCatalog& catalog, const RuleList& rules);
    // On any thread: reminds again of `programmes` snoozeSecs from now, each that is still on the
    // air then, and notes that in the record. Returns those put off; nothing without a record.
    std::vector<RemindedProgramme> snooze(const std::vector<RemindedProgramme>& programmes);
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
    // Programmes on the air that were not reminded: one as "CCTV-1 周一 19:20 新闻联播（已开始10分钟）",
    // more as "2个预订节目已开始：CCTV-1 新闻联播（已开始10分钟）、CCTV-2 …", the first few by name.
    static QString startedText(const std::vector<StartedBooking>& onAir, std::int64_t now);
    // Snoozed reminders that come at `due`: those begun as startedText says, one not begun yet (a
    // reminder that came a lead ahead) with its start, "CCTV-1 周一 19:20 新闻联播（19:20 开始）".
    static QString snoozedText(const std::vector<RemindedProgramme>& programmes, std::int64_t due,
                               const QTimeZone& zone);
    // Programmes that began and ended unreminded: "错过了2个预订节目：CCTV-1 周一 18:00 新闻、…".
    static QString missedText(const std::vector<StartedBooking>& ended);

private:
    struct Choice {
        std::vector<std::uint64_t> ids;                           // the rows the notification reminds of
        std::vector<std::pair<QString, std::int64_t>> programmes; // their channels and starts
        std::vector<ReminderRecord::Snooze> snoozes;              // the snoozes it brings again
        std::vector<RemindedProgramme> about;                     // every programme it names
        // When the notification is due: the start less the lead, but not before the choice.
        std::int64_t due = 0;
        QString text;
    };

    void run();
    std::optional<Choice> chooseNext();
    void markReminded(const Choice& choice);
    // Waits until `dueMs` by the clock or until woken; re-reads the clock every `m_recheck`, and
    // the record: a change there (a snooze another program noted) ends the wait too.
    void waitUntil(std::int64_t dueMs);
    // With a record: reads it again; true when another program noted something since.
    bool recordChanged();
    // After a wait: the thread stops reminding until the owner has caught up.
    void askForCatchUp();

    BookedList& m_list;
    const Clock& m_clock;
    NotificationScheduler& m_scheduler;
    WakeEvent& m_wake;
    std::function<void()> m_requestPurge;
    const std::chrono::milliseconds m_recheck;
    ReminderRecord* m_record = nullptr;
    std::function<void()> m_requestCatchUp;
    // With a record: the owner has caught up since the thread started or found a jump.
    std::atomic<bool> m_caughtUp{false};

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
