#pragma once

#include "core/platform/Clock.h"

namespace qarlin::cli {

// A clock that starts at a chosen instant and then runs with the system clock: `--now` for a
// command that waits for time to pass (remind).
class ShiftedClock final : public Clock {
public:
    ShiftedClock(QTimeZone zone, std::int64_t startMs);

    std::int64_t nowMs() const override;
    QTimeZone timeZone() const override { return m_zone; }

private:
    QTimeZone m_zone;
    std::int64_t m_shiftMs;
};

} // namespace qarlin::cli
