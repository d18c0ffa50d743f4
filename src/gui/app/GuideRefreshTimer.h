#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>

namespace qarlin {
class Clock;
}

namespace qarlin::gui {

// Keeps a rolling guide current while the program runs: every `recheck` it asks whether the
// guide source's week wants importing again (GuideRefresh) and, when it does, emits
// refreshDue() — at most once a day, counting from start() or the last time it was due, so a
// guide that cannot be fetched is not retried (and its failure shown) every hour.
//
//   GuideRefreshTimer refresh(clock, [&] { return GuideRefresh::due(store, source, now); });
//   connect(&refresh, &GuideRefreshTimer::refreshDue, frame, [] { update with a download });
//   refresh.start();
class GuideRefreshTimer final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultRecheck{3600000};
    static constexpr std::int64_t minGapSecs = 24 * 60 * 60;

    GuideRefreshTimer(const Clock& clock, std::function<bool()> due, std::chrono::milliseconds recheck = defaultRecheck,
                      QObject* parent = nullptr);

    // Starts the checks; the update at start counts as the day's.
    void start();
    bool isActive() const { return m_timer.isActive(); }
    // What a firing does (tests call it instead of waiting).
    void check();

Q_SIGNALS:
    void refreshDue();

private:
    const Clock& m_clock;
    std::function<bool()> m_due;
    QTimer m_timer;
    std::int64_t m_lastSecs = 0;
};

} // namespace qarlin::gui
