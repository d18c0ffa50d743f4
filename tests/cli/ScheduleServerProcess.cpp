#include "ScheduleServerProcess.h"

#include "support/ClosedPort.h"
#include "support/TestPaths.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace qarlin::test {

ScheduleServerProcess::ScheduleServerProcess(const QStringList& faults, int maxRequests) {
    m_process.setProgram(binaryDir() + u"/tools/schedule-server/qarlin-schedule-server"_s);
    m_process.setArguments(QStringList{u"--port"_s, u"0"_s, u"--week"_s, u"2011-04-11"_s, u"--max-requests"_s,
                                       QString::number(maxRequests), u"--lifetime-ms"_s, u"60000"_s} +
                           faults);
    m_process.start();
    // "serving http://127.0.0.1:PORT/download/showtime.zip (N bytes)"
    static const QRegularExpression announced(u"^serving (http://127\\.0\\.0\\.1:\\d+/\\S+)"_s);
    QByteArray out;
    const QDeadlineTimer deadline(30000);
    while (m_url.isEmpty() && !deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
        m_process.waitForReadyRead(200);
        // The announcement may arrive in pieces, so the match runs on everything read so far.
        out += m_process.readAllStandardOutput();
        const QRegularExpressionMatch match = announced.match(QString::fromUtf8(out));
        if (match.hasMatch())
            m_url = match.captured(1);
    }
    if (m_url.isEmpty())
        m_error = QString::fromUtf8(out + m_process.readAllStandardError());
}

ScheduleServerProcess::~ScheduleServerProcess() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString ScheduleServerProcess::closedUrl() {
    // Held for the test program's life: a port freed again could be taken meanwhile by a server
    // of a test running beside this one, which would then answer.
    static const ClosedPort closed;
    return u"http://127.0.0.1:%1/download/showtime.zip"_s.arg(closed.port());
}

} // namespace qarlin::test
