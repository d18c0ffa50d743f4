/*
 * Runs the session script as a child process and talks to its notification daemon through
 * dunstctl. The constructor waits for one line from the script, which holds either the bus address
 * or the problem. That address is then handed to each dunstctl run, and the destructor ends the
 * session through the script's input.
 */
#include "support/NotificationSession.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QThread>

using namespace Qt::StringLiterals;

namespace qarlin::test {

namespace {

const QString sessionScript = QStringLiteral(QARLIN_SOURCE_DIR "/tests/desktop/notification-session.sh");

// dunstctl's JSON: {"data": [[{"summary": {"data": …}, …}, …]]}; one map of plain values per entry.
std::vector<QVariantMap> history(const QByteArray& json) {
    // Malformed JSON or a missing key turns into empty Qt values, so the result is an empty list
    // rather than an error.
    std::vector<QVariantMap> entries;
    const QJsonArray outer = QJsonDocument::fromJson(json).object().value(u"data"_s).toArray();
    for (const QJsonValue& list : outer) {
        for (const QJsonValue& entry : list.toArray()) {
            QVariantMap values;
            const QJsonObject object = entry.toObject();
            for (auto it = object.begin(); it != object.end(); ++it)
                values.insert(it.key(), it.value().toObject().value(u"data"_s).toVariant());
            entries.push_back(values);
        }
    }
    return entries;
}

} // namespace

NotificationSession::NotificationSession() {
    m_process.setProgram(sessionScript);
    m_process.start();
    if (!m_process.waitForStarted(5000)) {
        m_problem = u"cannot run "_s + sessionScript;
        return;
    }
    QByteArray out;
    // Output may come in pieces, so it is gathered up to a line end. The loop also stops when the
    // script ends or stays silent for 20 seconds.
    while (!out.contains('\n') && m_process.waitForReadyRead(20000))
        out += m_process.readAllStandardOutput();
    const QString line = QString::fromUtf8(out).trimmed();
    if (line.startsWith(u"BUS "_s))
        m_address = line.mid(4);
    else
        m_problem = line.isEmpty() ? u"the session script printed nothing"_s : line;
}

NotificationSession::~NotificationSession() {
    m_process.closeWriteChannel(); // the script stops the daemon, the display and the bus
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QByteArray NotificationSession::dunstctl(const QStringList& arguments) const {
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Only the tool's copy of the environment changes; the test process keeps its own bus address.
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, m_address);
    tool.setProcessEnvironment(environment);
    tool.start(u"dunstctl"_s, arguments);
    if (!tool.waitForFinished(10000))
        tool.kill();
    return tool.readAllStandardOutput();
}

std::vector<QVariantMap> NotificationSession::closedNotifications() const {
    dunstctl({u"close-all"_s});
    std::vector<QVariantMap> received;
    // Tries up to 50 times with pauses of 100 ms, about five seconds plus the tool's own time, and
    // stops at the first history that is not empty.
    for (int attempt = 0; attempt < 50 && received.empty(); ++attempt) {
        received = history(dunstctl({u"history"_s}));
        if (received.empty())
            QThread::msleep(100);
    }
    return received;
}

} // namespace qarlin::test
