#pragma once

#include <QObject>
#include <QStringList>

#include <chrono>
#include <functional>

class QEventLoop;

namespace qarlin {
class UpdateService;
}

namespace qarlin::test {

// Records an UpdateService's signals as "status:<text>", "download:<ok>" and "reload:<ok>",
// received queued on the thread that made the recorder, as the dialog and the command line get
// them. Waiting runs that thread's events.
class UpdateReports final : public QObject {
    Q_OBJECT

public:
    explicit UpdateReports(const UpdateService& service);

    // What has arrived, after taking in the reports already queued.
    QStringList events();
    // Runs this thread's events until `event` has arrived; false when `limit` passed first.
    bool waitFor(const QString& event, std::chrono::milliseconds limit = std::chrono::seconds(30));
    // The end of a stage ("download", "reload"): 1 ok, 0 failed, -1 when it did not arrive in time.
    int waitForEnd(const QString& stage, std::chrono::milliseconds limit = std::chrono::seconds(30));

private:
    bool waitUntil(const std::function<bool()>& arrived, std::chrono::milliseconds limit);
    void add(const QString& event);

    QStringList m_events;
    // While waitUntil runs: its loop, quit by add once `arrived` holds.
    QEventLoop* m_loop = nullptr;
    const std::function<bool()>* m_arrived = nullptr;
};

} // namespace qarlin::test
