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
constexpr int callTimeoutMs = 10000;

} // namespace

DesktopNotificationScheduler::DesktopNotificationScheduler(const Clock& clock, WakeEvent& wake, QDBusConnection bus,
                                                           std::chrono::milliseconds recheck, QObject* parent)
    : DesktopNotificationScheduler(clock, wake, std::optional<QDBusConnection>(std::move(bus)), {}, recheck, parent) {}

DesktopNotificationScheduler::DesktopNotificationScheduler(const Clock& clock, WakeEvent& wake, Presenter presenter,
                                                           std::chrono::milliseconds recheck, QObject* parent)
    : DesktopNotificationScheduler(clock, wake, std::nullopt, std::move(presenter), recheck, parent) {}

DesktopNotificationScheduler::DesktopNotificationScheduler(const Clock& clock, WakeEvent& wake,
                                                           std::optional<QDBusConnection> bus, Presenter presenter,
                                                           std::chrono::milliseconds recheck, QObject* parent)
    : QObject(parent), m_clock(clock), m_wake(wake), m_bus(std::move(bus)), m_presenter(std::move(presenter)),
      m_recheck(std::max(recheck, std::chrono::milliseconds(1))) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &DesktopNotificationScheduler::fireDue);
}

DesktopNotificationScheduler::~DesktopNotificationScheduler() = default;

NotificationScheduler::Handle DesktopNotificationScheduler::arm(const QDateTime& due, const QString& title,
                                                                const QString& text) {
    if (!due.isValid())
        return 0;
    Handle handle = 0;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        handle = m_nextHandle++;
        m_pending.emplace(handle, Pending{due.toMSecsSinceEpoch(), title, text});
    }
    QMetaObject::invokeMethod(this, &DesktopNotificationScheduler::reschedule, Qt::QueuedConnection);
    return handle;
}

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
    QMetaObject::invokeMethod(this, &DesktopNotificationScheduler::reschedule, Qt::QueuedConnection);
}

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
        if (m_pending.empty()) {
            m_timer.stop();
            return;
        }
    }
    // Never sleep longer than the re-check period: the timer counts elapsed time, the due instant
    // is wall-clock time, and the two part after a suspend or a clock change.
    const std::int64_t remaining = earliest - m_clock.nowMs();
    m_timer.start(static_cast<int>(std::clamp<std::int64_t>(remaining, 0, m_recheck.count())));
}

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
    if (m_bodyMarkup) {
        sendNotify(reminder, *m_bodyMarkup);
        return;
    }
    const QDBusMessage query = QDBusMessage::createMethodCall(service, path, interface, u"GetCapabilities"_s);
    auto* watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(query, callTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, reminder] {
        watcher->deleteLater();
        const QDBusPendingReply<QStringList> reply = *watcher;
        if (reply.isError()) {
            Q_EMIT notificationServiceMissing(reminder.title, reminder.text);
            return;
        }
        m_bodyMarkup = reply.value().contains(u"body-markup"_s);
        sendNotify(reminder, *m_bodyMarkup);
    });
}

void DesktopNotificationScheduler::sendNotify(const Pending& reminder, bool bodyMarkup) {
    // Titles come from downloaded listings: where the service reads markup in the body, the text
    // is escaped so it is shown as written and cannot add links or images.
    const QString body = bodyMarkup ? reminder.text.toHtmlEscaped() : reminder.text;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, u"Notify"_s);
    const QVariantMap hints{{u"suppress-sound"_s, true}};
    call << QString::fromUtf16(applicationName) << 0u << QString() << reminder.title << body << QStringList() << hints
         << -1;
    auto* watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(call, callTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, reminder] {
        watcher->deleteLater();
        const QDBusPendingReply<uint> reply = *watcher;
        if (reply.isError())
            Q_EMIT notificationServiceMissing(reminder.title, reminder.text);
        else
            Q_EMIT reminderShown(reminder.title, reminder.text, reply.value());
    });
}

} // namespace qarlin
