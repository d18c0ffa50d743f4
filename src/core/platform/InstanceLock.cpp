#include "core/platform/InstanceLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace qarlin {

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

QString InstanceLock::lockFilePath() {
    return runtimeFolder() + u"/Qarlin.lock"_s;
}

QString InstanceLock::serverName() {
    return runtimeFolder() + u"/Qarlin"_s;
}

InstanceLock::InstanceLock(const QString& path) : m_path(path), m_file(path) {
    // The desktop program holds the lock for hours: only a dead holder makes it stale, also
    // where the file system offers no native lock to tell a live holder by.
    m_file.setStaleLockTime(0);
}

bool InstanceLock::tryLock(int timeoutMs) {
    return m_file.tryLock(timeoutMs);
}

std::optional<InstanceLock::Holder> InstanceLock::holder() const {
    qint64 pid = 0;
    QString hostName;
    QString program;
    if (!m_file.getLockInfo(&pid, &hostName, &program))
        return std::nullopt;
    return Holder{pid, QFileInfo(program).fileName()};
}

} // namespace qarlin
