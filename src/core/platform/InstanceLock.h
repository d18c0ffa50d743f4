#pragma once

#include <QLockFile>
#include <QString>

#include <optional>

namespace qarlin {

// The per-user lock named "Qarlin" that says a Qarlin program owns the bookings right now.
//
// The desktop program holds it for its whole life (it keeps the bookings in memory and writes
// "tv.qdx" when it ends); qarlin-cli holds it only while it changes the store or the bookings.
// Both find it at the same place: lockFilePath(), i.e. "Qarlin.lock" in the user's runtime
// folder ($XDG_RUNTIME_DIR, else a private "qarlin-<uid>" folder in the temporary folder). The
// desktop program's local server for second starts lives beside it (serverName()).
//
// A lock whose process has died is taken over; a live holder's lock never goes stale by age.
class InstanceLock final {
public:
    struct Holder {
        qint64 pid = 0;
        // The holder's executable file name, e.g. "qarlin" or "qarlin-cli".
        QString program;
    };

    // The user's runtime folder, created (0700) when it is missing.
    static QString runtimeFolder();
    static QString lockFilePath();
    // Full path of the desktop program's QLocalServer socket.
    static QString serverName();

    explicit InstanceLock(const QString& path = lockFilePath());
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock, waiting up to `timeoutMs` for a live holder to let go (0: do not wait).
    bool tryLock(int timeoutMs = 0);
    void unlock() { m_file.unlock(); }
    bool isLocked() const { return m_file.isLocked(); }
    // Why the last tryLock failed (LockFailedError: someone else holds it).
    QLockFile::LockError error() const { return m_file.error(); }

    // Who holds the lock now; nothing when it is free or unreadable.
    std::optional<Holder> holder() const;

    const QString& path() const { return m_path; }

private:
    QString m_path;
    QLockFile m_file;
};

} // namespace qarlin
