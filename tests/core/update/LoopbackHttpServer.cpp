/*
 * Scripts HTTP replies over a loopback socket so that tests can provoke exact network behaviour.
 * The constructor opens the socket and starts one thread; that thread accepts connections in turn,
 * picks a reply by connection number and hands both to serve, which records the request head and
 * then sends, cuts, drips or stalls the answer. The waits are short polls that look at m_stop
 * again, which is how the destructor gets the thread to finish. The connection counter is atomic
 * and the recorded requests sit behind a mutex, since the test reads both while the thread runs.
 */
#include "LoopbackHttpServer.h"

#include <algorithm>
#include <cerrno>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qarlin::test {

namespace {

// Upper bound of a single wait, and so roughly how long the destructor may wait for an idle thread
// to notice m_stop.
constexpr int pollStepMs = 20;
constexpr std::size_t chunkSize = 64 * 1024;
constexpr auto requestTimeLimit = std::chrono::seconds(5);

// Returns the listening descriptor, or -1 with port left as it was. Binding to port 0 lets the
// kernel choose a free port, which getsockname then reads back.
int listenOnLoopback(std::uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer(HttpReply reply, int maxConnections, std::chrono::milliseconds lifetime)
    : LoopbackHttpServer(std::vector<HttpReply>{std::move(reply)}, maxConnections, lifetime) {}

LoopbackHttpServer::LoopbackHttpServer(std::vector<HttpReply> replies, int maxConnections,
                                       std::chrono::milliseconds lifetime)
    : m_replies(std::move(replies)), m_maxConnections(maxConnections),
      m_deadline(std::chrono::steady_clock::now() + lifetime) {
    // The thread starts last, when the members that run uses are initialised. Without a socket
    // there is no thread, and listening() tells the test so.
    m_listenFd = listenOnLoopback(m_port);
    if (m_listenFd >= 0)
        m_thread = std::thread(&LoopbackHttpServer::run, this);
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // The order matters: the thread polls m_listenFd, so it must be told to stop and joined before
    // the descriptor is closed.
    m_stop.store(true);
    if (m_thread.joinable())
        m_thread.join();
    if (m_listenFd >= 0)
        ::close(m_listenFd);
}

QString LoopbackHttpServer::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

QString LoopbackHttpServer::address() const {
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

std::vector<QByteArray> LoopbackHttpServer::requests() const {
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

QByteArray LoopbackHttpServer::pattern(std::int64_t size) {
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    for (std::int64_t i = 0; i < size; ++i)
        bytes[static_cast<qsizetype>(i)] = patternByte(i);
    return bytes;
}

void LoopbackHttpServer::run() {
    while (!m_stop.load() && m_connections.load() < m_maxConnections && std::chrono::steady_clock::now() < m_deadline) {
        pollfd waiting{m_listenFd, POLLIN, 0};
        if (::poll(&waiting, 1, pollStepMs) <= 0)
            continue;
        const int client = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        // Counted before the reply is served, so connections() includes the one in progress. With
        // two replies, connections 0, 1 and 2 get replies 0, 1 and 1. The list must hold at least
        // one reply.
        const int index = m_connections.fetch_add(1);
        const HttpReply& reply =
            m_replies[std::min<std::size_t>(static_cast<std::size_t>(index), m_replies.size() - 1)];
        if (!reply.acceptAndClose)
            serve(client, reply);
        ::close(client);
    }
}

bool LoopbackHttpServer::sendAll(int client, const char* data, std::size_t size) {
    while (size > 0) {
        if (m_stop.load())
            return false;
        pollfd writable{client, POLLOUT, 0};
        if (::poll(&writable, 1, pollStepMs) <= 0)
            continue;
        // MSG_NOSIGNAL makes a connection closed by the client an error here instead of a SIGPIPE
        // that would end the test program. A short send is normal; the loop goes on with the rest.
        const ssize_t sent = ::send(client, data, size, MSG_NOSIGNAL);
        if (sent < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

void LoopbackHttpServer::serve(int client, const HttpReply& reply) {
    // The request head, read within a time limit.
    QByteArray head;
    const auto readUntil = std::chrono::steady_clock::now() + requestTimeLimit;
    // The whole head is searched each time, so a blank line split over two reads is still found.
    // When the size or time limit ends the loop, what has arrived is recorded and answered all the
    // same.
    while (!head.contains("\r\n\r\n") && head.size() < 16384 && !m_stop.load() &&
           std::chrono::steady_clock::now() < readUntil) {
        pollfd readable{client, POLLIN, 0};
        if (::poll(&readable, 1, pollStepMs) <= 0)
            continue;
        char piece[4096];
        const ssize_t got = ::recv(client, piece, sizeof piece, 0);
        if (got <= 0)
            return;
        head.append(piece, got);
    }
    {
        const std::lock_guard lock(m_mutex);
        m_requests.push_back(head);
    }

    if (reply.neverAnswer) {
        holdUntilClosed(client);
        return;
    }
    const std::int64_t size = reply.patternSize >= 0 ? reply.patternSize : static_cast<std::int64_t>(reply.body.size());
    QByteArray headers = "HTTP/1.1 " + reply.status + "\r\nConnection: close\r\n";
    if (reply.chunked)
        headers += "Transfer-Encoding: chunked\r\n";
    else if (reply.sendLength)
        headers +=
            "Content-Length: " +
            QByteArray::number(static_cast<qlonglong>(reply.announcedLength >= 0 ? reply.announcedLength : size)) +
            "\r\n";
    headers += reply.extraHeaders + "\r\n";
    if (!sendAll(client, headers.constData(), static_cast<std::size_t>(headers.size())))
        return;

    // The body ends at the smallest of the three. With patternSize 200000 and stallAfter 50000 the
    // headers still announce 200000, but only 50000 bytes are sent.
    std::int64_t limit = size;
    if (reply.closeAfter >= 0)
        limit = std::min(limit, reply.closeAfter);
    if (reply.stallAfter >= 0)
        limit = std::min(limit, reply.stallAfter);
    // One period of the pattern more than a chunk, so every chunk is a slice of it.
    static const QByteArray periodic = pattern(static_cast<std::int64_t>(chunkSize) + 23);
    for (std::int64_t offset = 0; offset < limit;) {
        std::size_t piece = static_cast<std::size_t>(std::min<std::int64_t>(limit - offset, chunkSize));
        if (reply.dripMs > 0) {
            piece = 1;
            // A stop during the wait falls through to sendAll, which then returns false and ends
            // the reply.
            const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(reply.dripMs);
            while (!m_stop.load() && std::chrono::steady_clock::now() < next)
                std::this_thread::sleep_for(std::chrono::milliseconds(std::min(reply.dripMs, pollStepMs)));
        }
        // At offset 65536 the slice starts at 65536 % 23 = 9, which is 'j', the same byte
        // patternByte(65536) gives.
        const char* data =
            reply.patternSize >= 0 ? periodic.constData() + offset % 23 : reply.body.constData() + offset;
        const QByteArray chunkHead = QByteArray::number(static_cast<qulonglong>(piece), 16) + "\r\n";
        if (reply.chunked && !sendAll(client, chunkHead.constData(), static_cast<std::size_t>(chunkHead.size())))
            return;
        if (!sendAll(client, data, piece) || (reply.chunked && !sendAll(client, "\r\n", 2)))
            return;
        offset += static_cast<std::int64_t>(piece);
    }
    // The closing chunk is sent only after a whole body, so a chunked reply cut short stays
    // recognisable as incomplete.
    if (reply.chunked && limit == size && !sendAll(client, "0\r\n\r\n", 5))
        return;
    if (reply.stallAfter >= 0 && reply.stallAfter < size)
        holdUntilClosed(client);
}

void LoopbackHttpServer::holdUntilClosed(int client) {
    // Silence with the connection open, until the client gives up or the server stops.
    while (!m_stop.load() && std::chrono::steady_clock::now() < m_deadline) {
        // Readable means either more bytes, which are thrown away, or the end of the connection,
        // which recv reports as 0 or less.
        pollfd readable{client, POLLIN, 0};
        if (::poll(&readable, 1, pollStepMs) > 0) {
            char ignored[512];
            if (::recv(client, ignored, sizeof ignored, 0) <= 0)
                return;
        }
    }
}

} // namespace qarlin::test
