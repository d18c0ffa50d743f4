/*
 * Serves one fixed body over HTTP on the loopback address, from one thread that answers clients
 * one after another. The constructor opens the listener before starting the thread, which polls,
 * accepts and answers until it is stopped, has served its number of requests or outlives its time.
 * The destructor stops and joins the thread before closing the listener.
 */
#include "ArchiveServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace qarlin::test {

namespace {

// A listening (or just bound) socket on 127.0.0.1 with a port the system chose.
int loopbackSocket(quint16& port, bool listening) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    // The order matters: the system picks the port in bind, and getsockname then reads it back
    // into the address. On failure the caller's port stays untouched.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || (listening && ::listen(fd, 8) != 0) ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

bool sendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client that
        // hung up into an error instead of a SIGPIPE that would end the process.
        const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

} // namespace

ArchiveServer::ArchiveServer(QByteArray body, Mode mode, int maxRequests, std::chrono::seconds lifetime)
    : m_body(std::move(body)), m_mode(mode) {
    m_listener = loopbackSocket(m_port, true);
    if (m_listener >= 0)
        m_thread = std::thread([this, maxRequests, lifetime] { run(maxRequests, lifetime); });
}

ArchiveServer::~ArchiveServer() {
    // An idle thread sees the flag within about 100 ms, its poll timeout; one busy with a client
    // finishes that first.
    m_stop.store(true);
    if (m_thread.joinable())
        m_thread.join();
    if (m_listener >= 0)
        ::close(m_listener);
}

QString ArchiveServer::url() const {
    return QStringLiteral("http://127.0.0.1:%1/download/showtime.zip").arg(m_port);
}

// The port was free a moment ago and nothing listens on it, so connecting is refused unless
// another process takes it meanwhile.
quint16 ArchiveServer::closedPort() {
    quint16 port = 0;
    const int fd = loopbackSocket(port, false);
    if (fd >= 0)
        ::close(fd);
    return port;
}

void ArchiveServer::run(int maxRequests, std::chrono::seconds lifetime) {
    const auto deadline = std::chrono::steady_clock::now() + lifetime;
    while (!m_stop.load() && m_served.load() < maxRequests && std::chrono::steady_clock::now() < deadline) {
        pollfd waiting{m_listener, POLLIN, 0};
        if (::poll(&waiting, 1, 100) <= 0)
            continue;
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        answer(client);
        ::close(client);
        // Counts accepted connections, including those that broke off before an answer.
        m_served.fetch_add(1);
    }
}

void ArchiveServer::answer(int client) {
    // Read the request head (bounded in size and time); its content does not matter.
    QByteArray request;
    // The whole buffer is searched each time because the blank line may be split between two
    // reads. The 5 seconds apply to each wait, not to the request.
    while (!request.contains("\r\n\r\n") && request.size() < 65536) {
        pollfd readable{client, POLLIN, 0};
        if (::poll(&readable, 1, 5000) <= 0)
            return;
        char buffer[4096];
        const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
        if (got <= 0)
            return;
        request.append(buffer, got);
    }
    QByteArray head;
    QByteArray body = m_body;
    if (m_mode == Mode::NotFound) {
        body = "<html><body>404 Not Found</body></html>\n";
        head = "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\n";
    } else {
        head = "HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\n";
    }
    // The length is taken before the cut: in CutShort mode a body of 1000 bytes announces 1000 but
    // sends 500, so the client sees the connection end early.
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
    if (m_mode == Mode::CutShort)
        body.truncate(body.size() / 2);
    if (sendAll(client, head.constData(), static_cast<std::size_t>(head.size())))
        sendAll(client, body.constData(), static_cast<std::size_t>(body.size()));
}

} // namespace qarlin::test
