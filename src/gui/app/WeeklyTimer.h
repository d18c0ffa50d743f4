#pragma once

#include "core/platform/Clock.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>

namespace qarlin::gui {

// Fires weekBegan() at every local Monday 00:00 of the injected clock's zone.
//
//   WeeklyTimer weekly(clock);
//   connect(&weekly, &WeeklyTimer::weekBegan, frame, [] { check the store });
//   weekly.start();
//
// The due instant is worked out anew from the clock after every firing, so the timer never
// drifts away from Monday. The clock is re-read at least every `recheck`, so a suspend or a
// changed system clock delays the Monday firing by that much at most (a QTimer counts on a
// monotonic clock that stands still while the machine sleeps). Its single-shot QTimer is the
// child "recheckTimer".
class WeeklyTimer final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultRecheck{3600000};

    explicit WeeklyTimer(const Clock& clock, std::chrono::milliseconds recheck = defaultRecheck,
                         QObject* parent = nullptr);

    // Arms the timer for the next local Monday 00:00.
    void start();
    bool isActive() const { return m_timer.isActive(); }
    // The instant (ms since 1970) of the Monday it waits for; 0 before start().
    std::int64_t dueMs() const { return m_dueMs; }
    // Milliseconds until the timer wakes next (the recheck at most).
    int remainingInterval() const { return m_timer.interval(); }

    // What a firing does: emits weekBegan() when the due instant has come (then works out the
    // next Monday), and arms the timer again.
    void check();

Q_SIGNALS:
    void weekBegan();

private:
    void arm();

    const Clock& m_clock;
    const std::chrono::milliseconds m_recheck;
    QTimer m_timer;
    std::int64_t m_dueMs = 0;
};

} // namespace qarlin::gui
