/*
 * Runs a child program and reads its standard output through a pipe, line by line under a
 * deadline. Pid and read end are both set on success and both -1 on failure, and the other methods
 * test for these values. Output can still be read after the child has been reaped, because the two
 * are tracked separately.
 */
#include "ChildProcess.h"

#include <QFile>

#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qarlin::test {

ChildProcess::ChildProcess(const QString& program, const QStringList& arguments) {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return;
    std::vector<QByteArray> storage{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& item : storage)
        argv.push_back(item.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy made by dup2 loses close-on-exec, so the child keeps only its standard output; both
    // original ends close at exec.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    const int failed = posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (failed != 0) {
        m_pid = -1;
        ::close(pipeEnds[0]);
        return;
    }
    m_output = pipeEnds[0];
}

ChildProcess::~ChildProcess() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Each running() call also reaps the child if it has exited.
        while (running() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (running()) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    if (m_output >= 0)
        ::close(m_output);
}

bool ChildProcess::running() {
    if (m_pid <= 0)
        return false;
    if (::waitpid(m_pid, nullptr, WNOHANG) == 0)
        return true;
    // Once reaped, the pid may be reused by the system, so it must not be signalled again;
    // started() turns false too.
    m_pid = -1;
    return false;
}

QByteArray ChildProcess::readLine(std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!m_buffer.contains('\n') && m_output >= 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return {};
        pollfd readable{m_output, POLLIN, 0};
        // A time-out or interrupted poll loops back to the deadline check.
        if (::poll(&readable, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char piece[1024];
        const ssize_t got = ::read(m_output, piece, sizeof piece);
        if (got <= 0)
            return {};
        m_buffer.append(piece, got);
    }
    const qsizetype end = m_buffer.indexOf('\n');
    if (end < 0)
        return {};
    // With "ab\ncd" buffered, this returns "ab" and keeps "cd" for the next call.
    QByteArray line = m_buffer.left(end);
    m_buffer.remove(0, end + 1);
    return line;
}

} // namespace qarlin::test
