/*
 * Gives a test its own D-Bus daemon and an object that answers desktop notification calls on a bus
 * and records them. PrivateBus yields the address to connect to; incoming calls then run as slots
 * in the event loop, and emitted signals go out on the same connection.
 */
#include "support/FakeNotificationServer.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace qarlin::test {

namespace {

const QString serviceName = u"org.freedesktop.Notifications"_s;
const QString objectPath = u"/org/freedesktop/Notifications"_s;

} // namespace

PrivateBus::PrivateBus() {
    m_daemon.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
    if (!m_daemon.waitForStarted(5000)) {
        m_problem = u"cannot run dbus-daemon"_s;
        return;
    }
    QByteArray out;
    // The address may come in pieces, so reading goes on up to the newline; 10 s without output or
    // the daemon's exit ends the loop too.
    while (!out.contains('\n') && m_daemon.waitForReadyRead(10000))
        out += m_daemon.readAllStandardOutput();
    m_address = QString::fromUtf8(out).trimmed();
    if (m_address.isEmpty())
        m_problem = u"dbus-daemon printed no address: "_s + QString::fromUtf8(m_daemon.readAllStandardError());
}

PrivateBus::~PrivateBus() {
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(5000)) {
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
}

FakeNotificationServer::FakeNotificationServer(QDBusConnection bus, QStringList capabilities)
    : m_bus(std::move(bus)), m_capabilities(std::move(capabilities)) {
    // The object goes first, so a client that sees the name finds the object behind it; if that
    // fails, the name is not requested.
    m_registered =
        m_bus.registerObject(objectPath, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
        m_bus.registerService(serviceName);
}

FakeNotificationServer::~FakeNotificationServer() {
    m_bus.unregisterService(serviceName);
    m_bus.unregisterObject(objectPath);
}

bool FakeNotificationServer::waitForNotifications(std::size_t count) {
    // Counts calls since construction, not new ones: with two recorded, waiting for 3 needs one
    // more.
    return QTest::qWaitFor([&] { return m_notifications.size() >= count; }, 20000);
}

QStringList FakeNotificationServer::GetCapabilities() const {
    return m_capabilities;
}

uint FakeNotificationServer::Notify(const QString& appName, uint, const QString&, const QString& summary,
                                    const QString& body, const QStringList& actions, const QVariantMap&, int) {
    // Ids that other programs' notifications would have taken lie between ours.
    const uint id = m_nextId;
    // The first calls get 1, 3 and 5; the replaced id is ignored, so each call adds an entry.
    m_nextId += 2;
    m_notifications.push_back({id, appName, summary, body, actions});
    return id;
}

void FakeNotificationServer::CloseNotification(uint id) {
    Q_EMIT NotificationClosed(id, 3);
}

QString FakeNotificationServer::GetServerInformation(QString& vendor, QString& version,
                                                     QString& protocolVersion) const {
    // QtDBus sends the return value first, then these references in order, as one reply.
    vendor = u"Qarlin tests"_s;
    version = u"1"_s;
    protocolVersion = u"1.2"_s;
    return u"fake"_s;
}

} // namespace qarlin::test
