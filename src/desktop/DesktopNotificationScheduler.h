#pragma once

// DesktopNotificationScheduler: timed reminders shown through the desktop's notification service
// (org.freedesktop.Notifications on the session bus).
//
//   WakeEvent wake;
//   DesktopNotificationScheduler scheduler(clock, wake);   // in the GUI thread
//   QObject::connect(&scheduler, &DesktopNotificationScheduler::notificationServiceMissing, window,
//                    [](const QString& title, const QString& text) { show it yourself });
//   ReminderService reminders(list, clock, scheduler, wake, purge);
//
// arm and withdraw may be called from any thread; the timing and the D-Bus calls run in the thread
// the scheduler lives in, which needs a running event loop. A notification fires when the clock
// reaches its due instant (the timer re-reads the clock at least once a minute, so suspends and
// clock changes do not shift it): it is sent with application name "Qarlin" and no sound, and the
// wake event is set. When no notification service answers, notificationServiceMissing reports
// the reminder instead. Withdrawing a notification whose instant has already come delivers it
// rather than dropping it.
//
// Where the service lists the "actions" capability, a reminder of programmes (armReminder) offers
// the actions chosen with offerActions: "稍后提醒" (snoozeRequested) and "打开" (openRequested).
// Only ActionInvoked and NotificationClosed of the scheduler's own notification ids are heeded,
// and each notification's actions act once. Without the capability a reminder is sent as arm
// sends it.
//
// Whoever arms must be done before the scheduler goes: stop the reminder service first.
//
// Built with a Presenter instead of a bus, the scheduler hands each due reminder to it and uses
// no D-Bus at all (a front end that shows reminders itself; tests).

#include "core/platform/Clock.h"
#include "core/platform/NotificationScheduler.h"
#include "core/platform/WakeEvent.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

namespace qarlin {

class DesktopNotificationScheduler final : public QObject, public NotificationScheduler {
    Q_OBJECT

public:
    static constexpr const char16_t* applicationName = u"Qarlin";
    static constexpr std::chrono::milliseconds defaultRecheck{60000};
    using Presenter = std::function<void(const QString& title, const QString& text)>;
    static constexpr const char16_t* snoozeActionKey = u"snooze";
    static constexpr const char16_t* openActionKey = u"open";
    struct Actions {
        bool snooze = false; // "稍后提醒"
        bool open = false;   // "打开"
    };

    DesktopNotificationScheduler(const Clock& clock, WakeEvent& wake,
                                 QDBusConnection bus = QDBusConnection::sessionBus(),
                                 std::chrono::milliseconds recheck = defaultRecheck, QObject* parent = nullptr);
    DesktopNotificationScheduler(const Clock& clock, WakeEvent& wake, Presenter presenter,
                                 std::chrono::milliseconds recheck = defaultRecheck, QObject* parent = nullptr);
    ~DesktopNotificationScheduler() override;

    Handle arm(const QDateTime& due, const QString& title, const QString& text) override;
    Handle armReminder(const QDateTime& due, const QString& title, const QString& text,
                       const std::vector<RemindedProgramme>& programmes) override;
    void withdraw(Handle handle) override;

    // The actions offered on reminders from now on (none by default).
    void offerActions(Actions actions);

    // How many notifications are armed and not yet shown.
    int pendingCount() const;

Q_SIGNALS:
    // The notification service accepted the reminder; `id` is the service's notification id.
    void reminderShown(const QString& title, const QString& text, uint id);
    // No notification service took the reminder: the front end should show it itself.
    void notificationServiceMissing(const QString& title, const QString& text);
    // The user chose "稍后提醒" on a reminder of `programmes`.
    void snoozeRequested(const std::vector<qarlin::RemindedProgramme>& programmes);
    // The user chose "打开" on a reminder; `programme` is the first it names.
    void openRequested(const qarlin::RemindedProgramme& programme);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    struct Pending {
        std::int64_t dueMs = 0;
        QString title;
        QString text;
        std::vector<RemindedProgramme> programmes;
    };
    struct Capabilities {
        bool bodyMarkup = false;
        bool actions = false;
    };

    DesktopNotificationScheduler(const Clock& clock, WakeEvent& wake, std::optional<QDBusConnection> bus,
                                 Presenter presenter, std::chrono::milliseconds recheck, QObject* parent);

    // These run in the scheduler's thread; other threads reach them through queued calls (a
    // withdrawn due reminder travels as the call's own copy). reschedule and fireDue read the
    // members below under m_mutex.
    void reschedule();
    void fireDue();
    void deliver(const Pending& reminder);
    void sendNotify(const Pending& reminder, Capabilities capabilities);

    const Clock& m_clock;
    WakeEvent& m_wake;
    std::optional<QDBusConnection> m_bus;
    Presenter m_presenter;
    const std::chrono::milliseconds m_recheck;
    QTimer m_timer;

    mutable std::mutex m_mutex;
    std::map<Handle, Pending> m_pending; // under m_mutex
    Handle m_nextHandle = 1;             // under m_mutex
    // Scheduler thread only: what the service said it can do, the actions offered, and the
    // programmes of the shown notifications that offer actions, by the service's id.
    std::optional<Capabilities> m_capabilities;
    Actions m_actions;
    std::map<uint, std::vector<RemindedProgramme>> m_withActions;
};

} // namespace qarlin
