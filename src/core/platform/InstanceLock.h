#pragma once

#include <QString>

#include <optional>

namespace qarlin {

// The lock "Qarlin.lock" in the data folder that says a Qarlin program owns the bookings there.
//
// The desktop program holds it for its whole life (it keeps the bookings in memory and writes
// "tv.qdx" when it ends); qarlin-cli holds it only while it changes the store or the bookings.
// Living beside "tv.qdx", it serialises every writer of that folder whatever runtime folder the
// writer sees (cron, sudo and su beside a desktop session).
//
// It is an flock() lock on the open file: the kernel drops it when the holder's descriptor
// closes, also when the holder is killed, so a dead holder never blocks anyone. The file itself
// stays (removing it would let two writers lock two different files); the holder writes its pid
// and program name into it so that others can say who holds a live lock.
class InstanceLock final {
public:
    struct Holder {
        qint64 pid = 0;
        // The holder's executable file name, e.g. "qarlin" or "qarlin-cli".
        QString program;
    };

    // The user's runtime folder ($XDG_RUNTIME_DIR, else a private "qarlin-<uid>" folder in the
    // temporary folder), created (0700) when it is missing.
    static QString runtimeFolder();
    // Call first thing in main, before Qt starts: without XDG_RUNTIME_DIR, points it at the
    // private folder above (when it is this user's), so Qt finds a runtime folder rather than
    // warning about a missing one on every run. True when XDG_RUNTIME_DIR is set afterwards.
    static bool provideRuntimeFolder();
    // <dataFolder>/Qarlin.lock
    static QString lockFilePath(const QString& dataFolder);
    // Full path of the desktop program's QLocalServer socket for `dataFolder`: in the runtime
    // folder, one name per data folder.
    static QString serverName(const QString& dataFolder);

    explicit InstanceLock(const QString& path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    enum class Error { None, Held, FileError, SymbolicLink };

    // Takes the lock, waiting up to `timeoutMs` for a live holder to let go (0: do not wait).
    // Creates the lock file, and the folder it lies in, when they are missing. A lock file that is
    // a symbolic link is neither followed nor replaced (Error::SymbolicLink).
    bool tryLock(int timeoutMs = 0);
    void unlock();
    bool isLocked() const { return m_fd >= 0; }
    // Why the last tryLock failed: Held (someone else holds it), FileError (the file or its
    // folder cannot be opened or created) or SymbolicLink.
    Error error() const { return m_error; }

    // Who holds the lock now; nothing when it is free or the holder has not written its name yet.
    std::optional<Holder> holder() const;

    const QString& path() const { return m_path; }

private:
    bool tryOnce();

    QString m_path;
    int m_fd = -1;
    Error m_error = Error::None;
};

} // namespace qarlin
