#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

namespace qarlin::tools {

// What the server sends, with faults for tests and demos.
struct ServeOptions {
    QByteArray archive;           // the body of GET /download/showtime.zip
    qint64 truncateAfter = -1;    // >= 0: close the connection after this many body bytes
    bool noLength = false;        // no Content-Length; the end of the connection ends the body
    qint64 stallAfter = -1;       // >= 0: stop sending after this many body bytes and hold the connection
    bool notFound = false;        // answer 404 with an HTML body (and its length) instead
    int dripMs = 0;               // > 0: send the body one byte at a time, one byte per this many ms
    bool redirectLoop = false;    // answer every request with a redirect to the same address
    qint64 announcedLength = -1;  // >= 0: announce this Content-Length and send an endless body
    int maxRequests = 0;          // > 0: finished() once this many requests were answered
    int stallHoldMs = 120000;     // how long a stalled connection is held at most
    int requestTimeoutMs = 10000; // a client that sends no complete request head is dropped
};

// Serves the schedule archive over HTTP/1.1 on 127.0.0.1, one response per connection.
class ScheduleServer final : public QObject {
    Q_OBJECT
public:
    static constexpr char archivePath[] = "/download/showtime.zip";
    static constexpr quint16 defaultPort = 8642;

    explicit ScheduleServer(ServeOptions options, QObject* parent = nullptr);

    // Listens on 127.0.0.1 (port 0: any free port).
    bool listen(quint16 port);
    quint16 port() const { return m_server.serverPort(); }
    QString url() const;
    QString errorString() const { return m_server.errorString(); }
    int requestsAnswered() const { return m_answered; }

Q_SIGNALS:
    // maxRequests responses have been sent and their connections closed.
    void finished();

private:
    void accept();
    void respond(QTcpSocket* socket, const QByteArray& head);
    void drip(QTcpSocket* socket, QByteArray body);
    void sendEndlessly(QTcpSocket* socket);
    void connectionClosed();

    ServeOptions m_options;
    QTcpServer m_server;
    int m_answered = 0;
    int m_closedAfterAnswer = 0;
};

} // namespace qarlin::tools
