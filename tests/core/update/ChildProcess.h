#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>

#include <sys/types.h>

namespace qarlin::test {

// A program started by a test (posix_spawn, standard output on a pipe, standard error
// inherited), stopped at destruction: SIGTERM, then SIGKILL after a grace period. Used instead of
// QProcess in threaded tests, whose fork path confuses ThreadSanitizer about the parent thread.
class ChildProcess final {
public:
    ChildProcess(const QString& program, const QStringList& arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return m_pid > 0; }
    bool running();
    // The next line of standard output without its line end; empty on time-out or end.
    QByteArray readLine(std::chrono::milliseconds limit);

private:
    pid_t m_pid = -1;
    int m_output = -1;
    QByteArray m_buffer;
};

} // namespace qarlin::test
