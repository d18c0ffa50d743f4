#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace qarlin::test {

// The built qarlin-schedule-server on 127.0.0.1 (any free port), serving the sample week of
// Monday 2011-4-11 for the update tests. It ends by itself after `maxRequests` answers or a
// minute, and is ended with the object at the latest.
class ScheduleServerProcess final {
public:
    explicit ScheduleServerProcess(const QStringList& faults = {}, int maxRequests = 4);
    ~ScheduleServerProcess();
    ScheduleServerProcess(const ScheduleServerProcess&) = delete;
    ScheduleServerProcess& operator=(const ScheduleServerProcess&) = delete;

    // The archive's URL as the server announced it; empty when it did not start.
    const QString& url() const { return m_url; }
    QString errorText() const { return m_error; }
    // What the running server wrote on stderr so far and was not read yet.
    QString readErrors() { return QString::fromUtf8(m_process.readAllStandardError()); }

    // A loopback URL of the same form on a port nothing listens on.
    static QString closedUrl();

private:
    QProcess m_process;
    QString m_url;
    QString m_error;
};

} // namespace qarlin::test
