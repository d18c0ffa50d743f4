#pragma once

#include <QTimeZone>

#include <cstdint>
#include <mutex>

namespace qarlin {

// Where "now" comes from. Core code never reads the system clock directly, so tests and the
// command line can pin both the instant and the local time zone.
class Clock {
public:
    virtual ~Clock() = default;

    // Milliseconds since 1970-01-01 00:00 UTC.
    virtual std::int64_t nowMs() const = 0;
    // The zone in which local calendar dates and times are read.
    virtual QTimeZone timeZone() const = 0;

    // Seconds since 1970-01-01 00:00 UTC, rounded towards the past.
    std::int64_t nowSecs() const;
};

// The real clock in the system's time zone, or in a zone given at construction.
class SystemClock final : public Clock {
public:
    SystemClock();
    explicit SystemClock(QTimeZone zone);

    std::int64_t nowMs() const override;
    QTimeZone timeZone() const override;
    // A zone the user set while the program runs; any thread may read the clock meanwhile.
    void setTimeZone(QTimeZone zone);

private:
    mutable std::mutex m_zoneMutex;
    QTimeZone m_zone;
};

// A clock that shows one instant for as long as it lives.
class FixedClock final : public Clock {
public:
    FixedClock(QTimeZone zone, std::int64_t nowMs) : m_zone(std::move(zone)), m_nowMs(nowMs) {}

    std::int64_t nowMs() const override { return m_nowMs; }
    QTimeZone timeZone() const override { return m_zone; }

private:
    QTimeZone m_zone;
    std::int64_t m_nowMs;
};

} // namespace qarlin
