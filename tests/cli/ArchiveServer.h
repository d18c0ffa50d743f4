#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

namespace qarlin::test {

// A one-file HTTP server on 127.0.0.1 for the update tests, on a thread of its own (the test
// thread is busy waiting for qarlin-cli). Make it before the test starts processes: under TSan a
// process may not start threads once it has forked with several. It answers every GET with the same response, serves at
// most `maxRequests` requests, and stops after `lifetime` or when destroyed, whichever is first.
class ArchiveServer final {
public:
    enum class Mode {
        Serve,    // 200 with the body and its length
        CutShort, // announces the full length, sends half the body, then closes
        NotFound, // 404 with a small HTML page
    };

    explicit ArchiveServer(QByteArray body, Mode mode = Mode::Serve, int maxRequests = 8,
                           std::chrono::seconds lifetime = std::chrono::seconds(60));
    ~ArchiveServer();
    ArchiveServer(const ArchiveServer&) = delete;
    ArchiveServer& operator=(const ArchiveServer&) = delete;

    bool isListening() const { return m_listener >= 0; }
    quint16 port() const { return m_port; }
    // http://127.0.0.1:<port>/download/showtime.zip
    QString url() const;
    int requestsServed() const { return m_served.load(); }

    // A loopback port that nothing listens on (just released by a socket of our own).
    static quint16 closedPort();

private:
    void run(int maxRequests, std::chrono::seconds lifetime);
    void answer(int client);

    QByteArray m_body;
    Mode m_mode;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_served{0};
    std::thread m_thread;
};

} // namespace qarlin::test
