#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace qarlin::test {

// What the server answers to every request.
struct HttpReply {
    QByteArray status = "200 OK";
    QByteArray body;                   // sent as is, unless patternSize is set
    std::int64_t patternSize = -1;     // >= 0: a generated body of this many bytes (see patternByte)
    bool sendLength = true;            // Content-Length header
    bool chunked = false;              // Transfer-Encoding: chunked, no Content-Length; closeAfter
                                       // then cuts the body before its last chunk
    std::int64_t announcedLength = -1; // >= 0: announce this instead of the real size
    std::int64_t closeAfter = -1;      // close the connection after this many body bytes
    std::int64_t stallAfter = -1;      // stop sending after this many body bytes, keep the connection
    bool acceptAndClose = false;       // close every connection at once, reading nothing
    bool neverAnswer = false;          // read the request, then hold the connection silently
    int dripMs = 0;                    // > 0: send the body one byte per this many milliseconds
    QByteArray extraHeaders;           // whole header lines, each ending in "\r\n"
};

// A tiny HTTP/1.1 server on 127.0.0.1 (a free port) for tests and benchmarks: one thread,
// connections served one after another with scripted replies (connection i gets reply i, the
// last reply again for any later one). It stops by itself after `maxConnections` connections
// or `lifetime`, and at destruction.
class LoopbackHttpServer final {
public:
    explicit LoopbackHttpServer(HttpReply reply, int maxConnections = 8,
                                std::chrono::milliseconds lifetime = std::chrono::seconds(30));
    explicit LoopbackHttpServer(std::vector<HttpReply> replies, int maxConnections = 8,
                                std::chrono::milliseconds lifetime = std::chrono::seconds(30));
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    bool listening() const { return m_listenFd >= 0; }
    std::uint16_t port() const { return m_port; }
    QString url(const QString& path = QStringLiteral("/download/showtime.zip")) const;
    // "127.0.0.1:port", as a proxy address.
    QString address() const;

    int connections() const { return m_connections.load(); }
    // The request heads received so far (request line and headers).
    std::vector<QByteArray> requests() const;

    static char patternByte(std::int64_t offset) { return static_cast<char>('a' + offset % 23); }
    static QByteArray pattern(std::int64_t size);

private:
    void run();
    void serve(int client, const HttpReply& reply);
    bool sendAll(int client, const char* data, std::size_t size);
    void holdUntilClosed(int client);

    std::vector<HttpReply> m_replies;
    int m_maxConnections;
    std::chrono::steady_clock::time_point m_deadline;
    int m_listenFd = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    mutable std::mutex m_mutex;
    std::vector<QByteArray> m_requests;
    std::thread m_thread;
};

} // namespace qarlin::test
