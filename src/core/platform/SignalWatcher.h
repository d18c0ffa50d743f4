#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace qarlin {

// Turns SIGINT, SIGTERM and SIGHUP into a Qt signal on the main thread (through a socket pair the
// signal handler writes one byte into), so a command or the desktop program ends cleanly; the
// desktop program then saves "tv.qdx" on its way out, as when a session ends it by SIGTERM.
class SignalWatcher final : public QObject {
    Q_OBJECT

public:
    explicit SignalWatcher(QObject* parent = nullptr);
    ~SignalWatcher() override;

    bool isWatching() const { return m_notifier != nullptr; }

Q_SIGNALS:
    void interrupted(int signalNumber);

private:
    void readSignal();

    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace qarlin
