/*
 * Answers HTTP requests on the loopback address with one prepared archive, or with a chosen fault
 * in its place. Each accepted socket collects bytes until the blank line that ends a request head,
 * then gets exactly one response, and later input is thrown away. The checks in respond() run in a
 * fixed order, so a wrong method or path is answered before a redirect, an endless body or a cut
 * one comes into play. Closings of answered connections are counted, and that count decides when
 * finished() is emitted.
 */
#include "ScheduleServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace qarlin::tools {

namespace {

// Limits only a head that is still unfinished: one that has its blank line is answered, whatever
// its size.
constexpr qsizetype maxHeadBytes = 8192;

// A negative length leaves out Content-Length, so the client can tell the end of the body only by
// the connection closing.
QByteArray headFor(const QByteArray& status, qint64 length, const QByteArray& type) {
    QByteArray head = "HTTP/1.1 " + status + "\r\nServer: qarlin-schedule-server\r\nContent-Type: " + type + "\r\n";
    if (length >= 0)
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    return head + "Connection: close\r\n\r\n";
}

// The path of a request target, also when a proxy sends the absolute form.
QByteArray pathOf(QByteArray target) {
    if (target.startsWith("http://") || target.startsWith("https://")) {
        // The search starts after the two slashes of the scheme, so it finds the one that begins
        // the path. A scheme and host followed by /a?b=1 give /a here and below; a host alone
        // gives /.
        const qsizetype slash = target.indexOf('/', target.indexOf("//") + 2);
        target = slash < 0 ? QByteArray("/") : target.mid(slash);
    }
    const qsizetype query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

} // namespace

ScheduleServer::ScheduleServer(ServeOptions options, QObject* parent) : QObject(parent), m_options(std::move(options)) {
    connect(&m_server, &QTcpServer::newConnection, this, &ScheduleServer::accept);
}

bool ScheduleServer::listen(quint16 port) {
    return m_server.listen(QHostAddress::LocalHost, port);
}

// Reads the port from the socket, so after listen(0) it names the port really in use; call it
// after listen().
QString ScheduleServer::url() const {
    return u"http://127.0.0.1:%1%2"_s.arg(port()).arg(QLatin1StringView(archivePath));
}

void ScheduleServer::accept() {
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // Both values belong to this one connection and are shared by its handlers, which keep
        // them alive.
        auto head = std::make_shared<QByteArray>();
        auto answered = std::make_shared<bool>(false);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Connections dropped before an answer, by the client or by the timeout, don't count
        // towards maxRequests.
        connect(socket, &QTcpSocket::disconnected, this, [this, answered] {
            if (*answered)
                connectionClosed();
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, head, answered] {
            if (*answered) {
                socket->readAll(); // nothing more is read after the request head
                return;
            }
            head->append(socket->readAll());
            if (head->contains("\r\n\r\n")) {
                *answered = true;
                respond(socket, *head);
            } else if (head->size() > maxHeadBytes) {
                socket->abort();
            }
        });
        // Runs from the accept, not from the last byte, so a slow trickle doesn't extend it. With
        // the socket as context it can't fire on a deleted one.
        QTimer::singleShot(m_options.requestTimeoutMs, socket, [socket, answered] {
            if (!*answered)
                socket->abort();
        });
    }
}

void ScheduleServer::respond(QTcpSocket* socket, const QByteArray& head) {
    ++m_answered;
    // value() gives an empty array for a missing part, so a malformed request line ends in 405 or
    // 404.
    const QList<QByteArray> request = head.left(head.indexOf("\r\n")).split(' ');
    const QByteArray method = request.value(0);
    const QByteArray path = pathOf(request.value(1));

    if (method != "GET") {
        const QByteArray body = "<html><body><h1>405 Method Not Allowed</h1></body></html>\n";
        socket->write(headFor("405 Method Not Allowed", body.size(), "text/html"));
        socket->write(body);
        socket->disconnectFromHost();
        return;
    }
    if (m_options.notFound || path != archivePath) {
        const QByteArray body = "<html><body><h1>404 Not Found</h1></body></html>\n";
        socket->write(headFor("404 Not Found", body.size(), "text/html"));
        socket->write(body);
        socket->disconnectFromHost();
        return;
    }

    if (m_options.redirectLoop) {
        QByteArray head = headFor("302 Found", 0, "text/html");
        // Goes right after the status line, as the first header.
        head.insert(head.indexOf("\r\n") + 2, "Location: " + QByteArray(archivePath) + "\r\n");
        socket->write(head);
        socket->disconnectFromHost();
        return;
    }
    if (m_options.announcedLength >= 0) {
        socket->write(headFor("200 OK", m_options.announcedLength, "application/zip"));
        sendEndlessly(socket);
        return;
    }

    const QByteArray& archive = m_options.archive;
    // Announces the full size even when the body is cut below, so the client can see that bytes
    // are missing.
    socket->write(headFor("200 OK", m_options.noLength ? -1 : archive.size(), "application/zip"));
    // The smallest limit wins: 1000 bytes with truncateAfter 600 and stallAfter 400 send 400.
    qint64 limit = archive.size();
    if (m_options.truncateAfter >= 0)
        limit = std::min(limit, m_options.truncateAfter);
    if (m_options.stallAfter >= 0)
        limit = std::min(limit, m_options.stallAfter);
    if (m_options.dripMs > 0) {
        drip(socket, archive.left(limit));
        return;
    }
    socket->write(archive.left(limit));
    if (m_options.stallAfter >= 0 && m_options.stallAfter < archive.size()) {
        // Silence with the connection open, until the client gives up or the hold ends.
        QTimer::singleShot(m_options.stallHoldMs, socket, [socket] { socket->disconnectFromHost(); });
        return;
    }
    // Closes only after the queued bytes have gone out.
    socket->disconnectFromHost();
}

// Closing takes one more tick than the body has bytes: 3 bytes at 100 ms go out at 100, 200 and
// 300, and the close comes at 400. The timer is the socket's child and ends with it.
void ScheduleServer::drip(QTcpSocket* socket, QByteArray body) {
    auto* timer = new QTimer(socket);
    auto sent = std::make_shared<qsizetype>(0);
    connect(timer, &QTimer::timeout, socket, [socket, timer, sent, body] {
        if (*sent >= body.size()) {
            timer->stop();
            socket->disconnectFromHost();
            return;
        }
        socket->write(body.mid((*sent)++, 1));
    });
    timer->start(m_options.dripMs);
}

void ScheduleServer::sendEndlessly(QTcpSocket* socket) {
    // Zeros for as long as the client reads; a new piece whenever the last one has gone out.
    static const QByteArray piece(64 * 1024, '\0');
    // Refilling only below one piece keeps the queue under two pieces, however slowly the client
    // reads.
    connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
        if (socket->bytesToWrite() < piece.size())
            socket->write(piece);
    });
    socket->write(piece);
}

void ScheduleServer::connectionClosed() {
    ++m_closedAfterAnswer;
    if (m_options.maxRequests > 0 && m_closedAfterAnswer >= m_options.maxRequests)
        Q_EMIT finished();
}

} // namespace qarlin::tools
