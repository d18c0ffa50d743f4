#pragma once

#include "core/platform/Clock.h"

namespace qarlin::cli {

// A clock that shows one instant for as long as it lives (`--now`).
class FixedClock final : public Clock {
public:
    FixedClock(QTimeZone zone, std::int64_t nowMs) : m_zone(std::move(zone)), m_nowMs(nowMs) {}

    std::int64_t nowMs() const override { return m_nowMs; }
    QTimeZone timeZone() const override { return m_zone; }

private:
    QTimeZone m_zone;
    std::int64_t m_nowMs;
};

} // namespace qarlin::cli
