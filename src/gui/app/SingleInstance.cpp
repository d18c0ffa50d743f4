#include "gui/app/SingleInstance.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace qarlin::gui {

namespace {

// What the running program writes back once its window has been raised.
constexpr char answer[] = "activated\n";
// A client that connects and never finishes its command line is dropped after this, and so is one
// that sends more than a command line can hold.
constexpr int clientTimeoutMs = 5000;
constexpr qint64 maxMessageBytes = 256 * 1024;

// The data folder exists before its lock and server name are taken: the lock file lives in it, and
// the name is made from the folder's canonical path, the same for every later start.
QString made(QString dataFolder) {
    QDir().mkpath(dataFolder);
    return dataFolder;
}

} // namespace

SingleInstance::SingleInstance(QString dataFolder) : SingleInstance(std::move(dataFolder), Patience{}) {}

SingleInstance::SingleInstance(QString dataFolder, Patience patience)
    : m_patience(patience), m_dataFolder(made(std::move(dataFolder))), m_lock(InstanceLock::lockFilePath(m_dataFolder)),
      m_serverName(InstanceLock::serverName(m_dataFolder)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::silentRunningText() {
    return u"卡林已经在运行，但没有响应。为了不丢失您的预订，不会再启动第二个卡林。"
           u"请等它恢复响应，或将它关闭后再启动。"_s;
}

QString SingleInstance::lockUnavailableText() const {
    if (m_lock.error() == InstanceLock::Error::SymbolicLink)
        return u"数据文件夹“"_s + QDir::toNativeSeparators(m_dataFolder) +
               u"”中的锁文件“Qarlin.lock”是一个符号链接，卡林不会跟随它，因此无法启动。请删除这个链接后再启动。"_s;
    return u"无法在数据文件夹“"_s + QDir::toNativeSeparators(m_dataFolder) +
           u"”中创建锁文件“Qarlin.lock”，卡林无法启动。请检查该文件夹是否存在并且可以写入。"_s;
}

SingleInstance::Claim SingleInstance::claim(const QStringList& arguments) {
    for (int attempt = 0; attempt < m_patience.attempts; ++attempt) {
        if (m_lock.tryLock(0))
            return Claim::First;
        // Without the lock file nothing tells two programs apart: better none than two.
        if (m_lock.error() != InstanceLock::Error::Held)
            return Claim::LockUnavailable;
        switch (handOver(arguments)) {
        case Handover::Answered:
            return Claim::HandedToRunning;
        case Handover::Silent:
            return Claim::RunningButSilent;
        case Handover::NoServer:
            // Still starting (lock taken, no window yet) or just ending: look again soon.
            QThread::msleep(static_cast<unsigned long>(m_patience.intervalMs));
            break;
        }
    }
    return Claim::RunningButSilent;
}

SingleInstance::Handover SingleInstance::handOver(const QStringList& arguments) const {
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(m_patience.intervalMs))
        return Handover::NoServer;

    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << arguments;
    socket.write(message);

    // The kernel accepts a connection for a program that is not reading: only its answer tells
    // that it is alive. One that closes without answering is ending; the lock goes free soon.
    const QDeadlineTimer deadline(m_patience.answerTimeoutMs);
    QByteArray reply;
    while (!reply.endsWith('\n')) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            return socket.state() == QLocalSocket::ConnectedState ? Handover::Silent : Handover::NoServer;
        reply += socket.readAll();
    }
    return reply == answer ? Handover::Answered : Handover::Silent;
}

void SingleInstance::listen(std::function<void()> activate) {
    m_activate = std::move(activate);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock is ours, so a socket left at that name belongs to a program that died.
    QLocalServer::removeServer(m_serverName);
    if (!m_server->listen(m_serverName)) {
        qWarning("qarlin: cannot listen for second starts on %s: %s", qPrintable(m_serverName),
                 qPrintable(m_server->errorString()));
        return;
    }
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(), [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection())
            serve(socket);
    });
}

void SingleInstance::serve(QLocalSocket* socket) {
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(clientTimeoutMs, socket, [socket] { socket->abort(); });
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
        if (socket->bytesAvailable() > maxMessageBytes) {
            socket->abort();
            return;
        }
        QDataStream stream(socket);
        stream.startTransaction();
        QStringList arguments; // a second start's command line: read whole, then ignored
        stream >> arguments;
        if (!stream.commitTransaction())
            return;
        if (m_activate)
            m_activate();
        socket->write(answer);
        socket->disconnectFromServer();
    });
}

} // namespace qarlin::gui
