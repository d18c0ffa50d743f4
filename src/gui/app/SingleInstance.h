#pragma once

#include "core/platform/InstanceLock.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace qarlin::gui {

// One desktop program per data folder. The first start takes the instance lock and, once its
// window exists, listens on a local socket of the lock's server name; a later start sends its
// command line there (the running program ignores it, only raises its window) and gets an answer
// once the window has been activated.
//
// A program that holds the lock but never answers is never joined by a second one: both would
// write "tv.qdx" from their own memory when they end and lose each other's bookings.
class SingleInstance final {
public:
    enum class Claim {
        First,            // the lock is ours: start the program
        HandedToRunning,  // the running program raised its window: exit
        RunningButSilent, // the lock is held, but nobody answered in time: exit
        LockUnavailable,  // the lock file cannot be made (the data folder is not writable) or is a
                          // symbolic link: exit
    };

    // How long a second start waits for the first one.
    struct Patience {
        int attempts = 25;          // looks at the lock and the server this often ...
        int intervalMs = 100;       // ... this far apart, while the first is still starting
        int answerTimeoutMs = 5000; // a connected first program answers within this time
    };

    explicit SingleInstance(QString dataFolder);
    SingleInstance(QString dataFolder, Patience patience);
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    ~SingleInstance();

    // Takes the lock (a dead holder's lock is taken over; the data folder is made when missing)
    // or hands the arguments to the running program. Blocks for at most attempts × intervalMs plus one answer timeout.
    Claim claim(const QStringList& arguments);

    // After claim() returned First and the window exists: from now on a second start calls
    // `activate` on this thread (from the event loop) before it is answered.
    void listen(std::function<void()> activate);

    const QString& serverName() const { return m_serverName; }
    const QString& lockPath() const { return m_lock.path(); }

    // The texts of the message boxes for RunningButSilent and LockUnavailable.
    static QString silentRunningText();
    QString lockUnavailableText() const;

private:
    enum class Handover { Answered, NoServer, Silent };
    Handover handOver(const QStringList& arguments) const;
    void serve(QLocalSocket* socket);

    Patience m_patience;
    QString m_dataFolder;
    InstanceLock m_lock;
    QString m_serverName;
    std::unique_ptr<QLocalServer> m_server;
    std::function<void()> m_activate;
};

} // namespace qarlin::gui
