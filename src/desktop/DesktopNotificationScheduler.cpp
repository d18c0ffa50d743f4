/*
 * Keeps armed reminders in a map under a mutex and shows each one when the wall clock reaches its
 * due instant. Arming and withdrawing change the map in the caller's thread, then queue
 * reschedule, which sets the single timer in the scheduler's thread. From there control runs
 * through fireDue to deliver, which uses the presenter if no bus was given. With a bus, it first
 * learns the service's capabilities, and sendNotify then sends the notification. Programmes of
 * shown notifications with actions are kept by service id, so that a later click can be matched to
 * them.
 */
#include "desktop/DesktopNotificationScheduler.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <algorithm>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace qarlin {

namespace {

const QString service = u"org.freedesktop.Notifications"_s;
const QString path = u"/org/freedesktop/Notifications"_s;
const QString interface = u"org.freedesktop.Notifications"_s;
// Applies to each call separately: a reminder that needs both the capability query and the
// notification itself can wait up to about 20 seconds before it is reported as missing.
constexpr int callTimeoutMs = 10000;
// Shown notifications whose actions are still heeded.
constexpr std::size_t keptWithActions = 64;

} // namespace

DesktopNotificationScheduler::DesktopNotificationScheduler(const Clock& clock, WakeEvent& wake, QDBusConnection bus,
                                                           std::chrono::milliseconds recheck, QObject* parent)
    : DesktopNotificationScheduler(clock, wake, std::optional<QDBusConnection>(std::move(bus)), {}, recheck, parent) {}

DesktopNotificationScheduler::DesktopNotificationScheduler(const Clock& clock, WakeEvent& wake, Presenter presenter,
                                                           std::chrono::milliseconds recheck, QObject* parent)
    : DesktopNotificationScheduler(clock, wake, std::nullopt, std::move(presenter), recheck, parent) {}

// The re-check period is raised to at least 1 ms. reschedule uses it as the upper bound of a clamp
// that starts at 0: a negative period would make that range invalid, and zero would fire the timer
// without pause.
DesktopNotificationScheduler::DesktopNotificationScheduler(const Clock& clock, WakeEvent& wake,
                                                           std::optional<QDBusConnection> bus, Presenter presenter,
                                                           std::chrono::milliseconds recheck, QObject* parent)
    : QObject(parent), m_clock(clock), m_wake(wake), m_bus(std::move(bus)), m_presenter(std::move(presenter)),
      m_recheck(std::max(recheck, std::chrono::milliseconds(1))) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &DesktopNotificationScheduler::fireDue);
    // The bus connects by slot name, so both handlers must remain declared slots with exactly
    // these parameter types.
    if (m_bus && m_bus->isConnected()) {
        m_bus->connect(service, path, interface, u"ActionInvoked"_s, this, SLOT(onActionInvoked(uint, QString)));
        m_bus->connect(service, path, interface, u"NotificationClosed"_s, this, SLOT(onNotificationClosed(uint, uint)));
    }
}

DesktopNotificationScheduler::~DesktopNotificationScheduler() = default;

NotificationScheduler::Handle DesktopNotificationScheduler::arm(const QDateTime& due, const QString& title,
                                                                const QString& text) {
    return armReminder(due, title, text, {});
}

NotificationScheduler::Handle
DesktopNotificationScheduler::armReminder(const QDateTime& due, const QString& title, const QString& text,
                                          const std::vector<RemindedProgramme>& programmes) {
    // Handles count up from 1, so 0 tells the caller that nothing was armed.
    if (!due.isValid())
        return 0;
    Handle handle = 0;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        handle = m_nextHandle++;
        m_pending.emplace(handle, Pending{due.toMSecsSinceEpoch(), title, text, programmes});
    }
    // Queued because a QTimer may only be started and stopped in its own thread, while the caller
    // may be in another.
    QMetaObject::invokeMethod(this, &DesktopNotificationScheduler::reschedule, Qt::QueuedConnection);
    return handle;
}

// An unknown handle, or one already fired, is ignored. The due check and the removal share one
// lock with fireDue's, so a due reminder is taken by exactly one of the two and not shown twice.
void DesktopNotificationScheduler::withdraw(Handle handle) {
    std::optional<Pending> dueNow;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        const auto found = m_pending.find(handle);
        if (found == m_pending.end())
            return;
        // Its instant has come but the timer has not run yet: the reminder is shown, not dropped.
        if (found->second.dueMs <= m_clock.nowMs())
            dueNow = std::move(found->second);
        m_pending.erase(found);
    }
    // The reminder thread withdrew it itself, so it is awake: delivering leaves the wake event as
    // it is. The queued call carries its own copy.
    if (dueNow)
        QMetaObject::invokeMethod(
            this, [this, reminder = std::move(*dueNow)] { deliver(reminder); }, Qt::QueuedConnection);
    // The withdrawn reminder may have been the earliest, so the timer is worked out again.
    QMetaObject::invokeMethod(this, &DesktopNotificationScheduler::reschedule, Qt::QueuedConnection);
}

// A reminder stops counting once it is taken out for delivery, even while the service's reply is
// still awaited.
int DesktopNotificationScheduler::pendingCount() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return static_cast<int>(m_pending.size());
}

void DesktopNotificationScheduler::reschedule() {
    std::int64_t earliest = std::numeric_limits<std::int64_t>::max();
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        for (const auto& [handle, reminder] : m_pending)
            earliest = std::min(earliest, reminder.dueMs);
        // With nothing armed the timer rests; the next arm queues a new reschedule.
        if (m_pending.empty()) {
            m_timer.stop();
            return;
        }
    }
    // Never sleep longer than the re-check period: the timer counts elapsed time, the due instant
    // is wall-clock time, and the two part after a suspend or a clock change.
    const std::int64_t remaining = earliest - m_clock.nowMs();
    // With the default period of 60 s, a reminder due in 150 s makes the timer run for 60, 60 and
    // then 30 s. One already past gives 0 and fires on the next pass of the event loop.
    m_timer.start(static_cast<int>(std::clamp<std::int64_t>(remaining, 0, m_recheck.count())));
}

// Also runs on mere re-checks, when nothing may be due yet. Due reminders are moved out under the
// lock and delivered after it is released, since a presenter or connected slot may call arm or
// withdraw, which take the same non-recursive mutex. Reminders due in one pass go out in the order
// they were armed, as the map is sorted by handle.
void DesktopNotificationScheduler::fireDue() {
    std::vector<Pending> due;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        const std::int64_t now = m_clock.nowMs();
        for (auto it = m_pending.begin(); it != m_pending.end();) {
            if (it->second.dueMs <= now) {
                due.push_back(std::move(it->second));
                it = m_pending.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const Pending& reminder : due) {
        m_wake.set();
        deliver(reminder);
    }
    // The timer is single-shot, so it must be started again for what remains.
    reschedule();
}

void DesktopNotificationScheduler::deliver(const Pending& reminder) {
    if (!m_bus) {
        if (m_presenter)
            m_presenter(reminder.title, reminder.text);
        return;
    }
    if (!m_bus->isConnected()) {
        Q_EMIT notificationServiceMissing(reminder.title, reminder.text);
        return;
    }
    // The answer is asked for once and then kept. A failed query leaves it unset, so the next
    // reminder asks again.
    if (m_capabilities) {
        sendNotify(reminder, *m_capabilities);
        return;
    }
    const QDBusMessage query = QDBusMessage::createMethodCall(service, path, interface, u"GetCapabilities"_s);
    auto* watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(query, callTimeoutMs), this);
    // The reminder is captured by copy, because the caller's object is gone by the time the reply
    // arrives.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, reminder] {
        watcher->deleteLater();
        const QDBusPendingReply<QStringList> reply = *watcher;
        if (reply.isError()) {
            Q_EMIT notificationServiceMissing(reminder.title, reminder.text);
            return;
        }
        m_capabilities = Capabilities{.bodyMarkup = reply.value().contains(u"body-markup"_s),
                                      .actions = reply.value().contains(u"actions"_s)};
        sendNotify(reminder, *m_capabilities);
    });
}

void DesktopNotificationScheduler::sendNotify(const Pending& reminder, Capabilities capabilities) {
    // Titles come from downloaded listings: where the service reads markup in the body, the text
    // is escaped so it is shown as written and cannot add links or images.
    const QString body = capabilities.bodyMarkup ? reminder.text.toHtmlEscaped() : reminder.text;
    // Stays empty for reminders armed without programmes, which then get no buttons.
    QStringList actions; // key, label, key, label ...
    if (capabilities.actions && !reminder.programmes.empty()) {
        if (m_actions.snooze)
            actions << QString::fromUtf16(snoozeActionKey) << u"稍后提醒"_s;
        if (m_actions.open)
            actions << QString::fromUtf16(openActionKey) << u"打开"_s;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, u"Notify"_s);
    const QVariantMap hints{{u"suppress-sound"_s, true}};
    // The argument types form the D-Bus signature, hence 0u for the unsigned id: zero replaces no
    // earlier notification. The empty string means no icon, and -1 leaves the display time to the
    // service.
    call << QString::fromUtf16(applicationName) << 0u << QString() << reminder.title << body << actions << hints << -1;
    const bool offersActions = !actions.isEmpty();
    auto* watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(call, callTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, reminder, offersActions] {
        watcher->deleteLater();
        const QDBusPendingReply<uint> reply = *watcher;
        if (reply.isError()) {
            Q_EMIT notificationServiceMissing(reminder.title, reminder.text);
            return;
        }
        if (offersActions) {
            // Overwrites an entry left under the same id, so that a reused id leads to the newer
            // programmes.
            m_withActions.insert_or_assign(reply.value(), reminder.programmes);
            // A service that never reports closing must not make this grow: the oldest go.
            while (m_withActions.size() > keptWithActions)
                m_withActions.erase(m_withActions.begin());
        }
        Q_EMIT reminderShown(reminder.title, reminder.text, reply.value());
    });
}

// Call it in the scheduler's thread, as no lock guards the choice. Clicks are checked against it
// too, so an action switched off here is also ignored on notifications already shown.
void DesktopNotificationScheduler::offerActions(Actions actions) {
    m_actions = actions;
}

void DesktopNotificationScheduler::onActionInvoked(uint id, const QString& actionKey) {
    // Other programs' notifications come through the same signal: only ours are acted on.
    const auto found = m_withActions.find(id);
    if (found == m_withActions.end())
        return;
    // Taken out before any signal is emitted: a second click finds nothing, and a connected slot
    // cannot disturb the entry in use.
    const std::vector<RemindedProgramme> programmes = std::move(found->second);
    m_withActions.erase(found);
    if (actionKey == QStringView(snoozeActionKey) && m_actions.snooze)
        Q_EMIT snoozeRequested(programmes);
    else if (actionKey == QStringView(openActionKey) && m_actions.open && !programmes.empty())
        Q_EMIT openRequested(programmes.front());
}

// Ids not in the map, such as those of other programs or of reminders already acted on, have no
// effect.
void DesktopNotificationScheduler::onNotificationClosed(uint id, uint) {
    m_withActions.erase(id);
}

} // namespace qarlin
