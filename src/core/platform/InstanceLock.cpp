#include "core/platform/InstanceLock.h"

#include "core/platform/WriteAll.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace qarlin {

namespace {

QString ownProgramName() {
    if (QCoreApplication::instance() != nullptr)
        return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return QFileInfo(QFileInfo(u"/proc/self/exe"_s).symLinkTarget()).fileName();
}

// Never through a symbolic link: its target would be truncated and given the pid, a dangling
// one would create its target, and a lock on the target is not the one the others take.
int openLockFile(const QString& path, int flags) {
    const QByteArray name = QFile::encodeName(path);
    int fd = -1;
    do
        fd = ::open(name.constData(), flags | O_CLOEXEC | O_NOFOLLOW, 0644);
    while (fd < 0 && errno == EINTR);
    return fd;
}

void closeFile(int fd) {
    // close() is not retried on EINTR: on Linux the descriptor is gone either way.
    ::close(fd);
}

} // namespace

QString InstanceLock::runtimeFolder() {
    // QStandardPaths checks an XDG_RUNTIME_DIR for owner and mode; without one it would warn on
    // every run, so the fallback is our own private folder in the temporary folder.
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (!runtime.isEmpty())
            return runtime;
    }
    const QString folder = QDir::tempPath() + u"/qarlin-"_s + QString::number(::getuid());
    if (!QFileInfo::exists(folder))
        QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

bool InstanceLock::provideRuntimeFolder() {
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return true;
    const QString folder = runtimeFolder();
    // A folder someone else made under that name is not taken as ours.
    const QFileInfo info(folder);
    if (!info.isDir() || info.isSymLink() || info.ownerId() != ::getuid())
        return false;
    return qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
}

QString InstanceLock::lockFilePath(const QString& dataFolder) {
    return dataFolder + u"/Qarlin.lock"_s;
}

QString InstanceLock::serverName(const QString& dataFolder) {
    // One name per data folder, however it was spelt (relative, "..", a link to it), short
    // enough for a socket path.
    const QFileInfo info(dataFolder);
    const QString canonical = info.canonicalFilePath();
    const QString folder = canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
    const QByteArray digest = QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return runtimeFolder() + u"/Qarlin-"_s + QString::fromLatin1(digest);
}

InstanceLock::InstanceLock(const QString& path) : m_path(path) {}

InstanceLock::~InstanceLock() {
    unlock();
}

bool InstanceLock::tryOnce() {
    int fd = openLockFile(m_path, O_RDWR | O_CREAT);
    // The first start on a fresh system: the data folder is not there yet.
    if (fd < 0 && errno == ENOENT && QDir().mkpath(QFileInfo(m_path).absolutePath()))
        fd = openLockFile(m_path, O_RDWR | O_CREAT);
    bool writable = fd >= 0;
    // A lock file another user made (sudo, su) can still be locked through a read-only
    // descriptor; only the holder's name cannot be written then.
    if (fd < 0 && errno == EACCES)
        fd = openLockFile(m_path, O_RDONLY);
    if (fd < 0) {
        m_error = errno == ELOOP ? Error::SymbolicLink : Error::FileError;
        return false;
    }
    int locked = -1;
    do
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        m_error = errno == EWOULDBLOCK ? Error::Held : Error::FileError;
        closeFile(fd);
        return false;
    }
    m_fd = fd;
    m_error = Error::None;
    if (writable && ::ftruncate(fd, 0) == 0) {
        const QByteArray text =
            QByteArray::number(QCoreApplication::applicationPid()) + '\n' + QFile::encodeName(ownProgramName()) + '\n';
        writeAll(fd, text.constData(), static_cast<std::size_t>(text.size()));
    }
    return true;
}

bool InstanceLock::tryLock(int timeoutMs) {
    if (isLocked())
        return true;
    const QDeadlineTimer deadline(std::max(timeoutMs, 0));
    for (;;) {
        if (tryOnce())
            return true;
        if (m_error != Error::Held || deadline.hasExpired())
            return false;
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(20, deadline.remainingTime())));
    }
}

void InstanceLock::unlock() {
    if (!isLocked())
        return;
    // The name goes first, so nobody reads it for a lock that is free. Through a read-only
    // descriptor it stays; holder() tells a free lock by the lock itself anyway.
    [[maybe_unused]] const int truncated = ::ftruncate(m_fd, 0);
    closeFile(m_fd);
    m_fd = -1;
}

std::optional<InstanceLock::Holder> InstanceLock::holder() const {
    if (isLocked())
        return Holder{QCoreApplication::applicationPid(), ownProgramName()};
    const int fd = openLockFile(m_path, O_RDONLY);
    if (fd < 0)
        return std::nullopt;
    // A shared lock that can be taken means nobody holds the exclusive one: whatever the file
    // still says is from a holder that has gone.
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
        closeFile(fd);
        return std::nullopt;
    }
    char buffer[256];
    ssize_t got = -1;
    do
        got = ::read(fd, buffer, sizeof buffer);
    while (got < 0 && errno == EINTR);
    closeFile(fd);
    const QByteArray text(buffer, std::max<qsizetype>(got, 0));
    const QList<QByteArray> lines = text.split('\n');
    bool ok = false;
    const qint64 pid = lines.value(0).toLongLong(&ok);
    if (!ok || pid <= 0)
        return std::nullopt;
    return Holder{pid, QFile::decodeName(lines.value(1))};
}

} // namespace qarlin
