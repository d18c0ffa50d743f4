#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace qarlin::test {

// A D-Bus daemon of the test's own (dbus-daemon --session), stopped when this ends: a bus with
// nothing on it but what the test puts there.
class PrivateBus final {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the daemon could not start (see problem()).
    const QString& address() const { return m_address; }
    const QString& problem() const { return m_problem; }

private:
    QProcess m_daemon;
    QString m_address;
    QString m_problem;
};

// org.freedesktop.Notifications on `bus`, answering as a notification server with the given
// capabilities does. It keeps every Notify call and emits ActionInvoked and NotificationClosed
// when the test says so (as a user's click would).
class FakeNotificationServer final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notification {
        uint id = 0;
        QString appName;
        QString summary;
        QString body;
        QStringList actions;
    };

    FakeNotificationServer(QDBusConnection bus, QStringList capabilities);
    ~FakeNotificationServer() override;

    // The service name and the object are ours on the bus.
    bool isRegistered() const { return m_registered; }
    const std::vector<Notification>& notifications() const { return m_notifications; }
    // Waits (in the event loop) until `count` notifications came.
    bool waitForNotifications(std::size_t count);

    void invokeAction(uint id, const QString& key) { Q_EMIT ActionInvoked(id, key); }
    void closeNotification(uint id) { Q_EMIT NotificationClosed(id, 2); }

public Q_SLOTS:
    QStringList GetCapabilities() const;
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout);
    void CloseNotification(uint id);
    QString GetServerInformation(QString& vendor, QString& version, QString& protocolVersion) const;

Q_SIGNALS:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    QStringList m_capabilities;
    bool m_registered = false;
    std::vector<Notification> m_notifications;
    uint m_nextId = 1;
};

} // namespace qarlin::test
