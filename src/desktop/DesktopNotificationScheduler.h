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

    DesktopNotificationScheduler(const Clock& clock, WakeEvent& wake,
                                 QDBusConnection bus = QDBusConnection::sessionBus(),
                                 std::chrono::milliseconds recheck = defaultRecheck, QObject* parent = nullptr);
    DesktopNotificationScheduler(const Clock& clock, WakeEvent& wake, Presenter presenter,
                                 std::chrono::milliseconds recheck = defaultRecheck, QObject* parent = nullptr);
    ~DesktopNotificationScheduler() override;

    Handle arm(const QDateTime& due, const QString& title, const QString& text) override;
    void withdraw(Handle handle) override;

    // How many notifications are armed and not yet shown.
    int pendingCount() const;

Q_SIGNALS:
    // The notification service accepted the reminder; `id` is the service's notification id.
    void reminderShown(const QString& title, const QString& text, uint id);
    // No notification service took the reminder: the front end should show it itself.
    void notificationServiceMissing(const QString& title, const QString& text);

private:
    struct Pending {
        std::int64_t dueMs = 0;
        QString title;
        QString text;
    };

    DesktopNotificationScheduler(const Clock& clock, WakeEvent& wake, std::optional<QDBusConnection> bus,
                                 Presenter presenter, std::chrono::milliseconds recheck, QObject* parent);

    // These run in the scheduler's thread; other threads reach them through queued calls (a
    // withdrawn due reminder travels as the call's own copy). reschedule and fireDue read the
    // members below under m_mutex.
    void reschedule();
    void fireDue();
    void deliver(const Pending& reminder);
    void sendNotify(const Pending& reminder, bool bodyMarkup);

    const Clock& m_clock;
    WakeEvent& m_wake;
    std::optional<QDBusConnection> m_bus;
    Presenter m_presenter;
    const std::chrono::milliseconds m_recheck;
    QTimer m_timer;

    mutable std::mutex m_mutex;
    std::map<Handle, Pending> m_pending; // under m_mutex
    Handle m_nextHandle = 1;             // under m_mutex
    std::optional<bool> m_bodyMarkup;    // scheduler thread only: the service's "body-markup" capability
};

} // namespace qarlin
