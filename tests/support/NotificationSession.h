#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace qarlin::test {

// A private desktop session for one test (tests/desktop/notification-session.sh): a session bus
// with a notification daemon (dunst) on its own Xvfb display, started here and stopped when this
// ends. Xvfb, D-Bus and dunst come with scripts/install-deps.
class NotificationSession final {
public:
    NotificationSession();
    ~NotificationSession();
    NotificationSession(const NotificationSession&) = delete;
    NotificationSession& operator=(const NotificationSession&) = delete;

    // The bus address while the session runs; empty when it could not start (see problem()).
    const QString& address() const { return m_address; }
    const QString& problem() const { return m_problem; }

    // `dunstctl ARGS` on this session's bus; its standard output.
    QByteArray dunstctl(const QStringList& arguments) const;
    // The notifications the daemon has closed, one map of plain values per entry (appname,
    // summary, body, message, …); waits a little for them to arrive. Closes the open ones first.
    std::vector<QVariantMap> closedNotifications() const;

private:
    QProcess m_process;
    QString m_address;
    QString m_problem;
};

} // namespace qarlin::test
