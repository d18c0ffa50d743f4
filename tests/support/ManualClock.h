#pragma once

#include "core/platform/Clock.h"

#include <QDateTime>
#include <QString>

#include <atomic>

namespace qarlin::test {

// A clock that stands still until a test moves it. Safe to read from other threads.
class ManualClock final : public Clock {
public:
    explicit ManualClock(QTimeZone zone = QTimeZone("Asia/Shanghai"), std::int64_t nowMs = 0);
    // "yyyy-MM-dd HH:mm[:ss]" read as local time in the zone.
    ManualClock(const char* zoneId, const QString& localTime);

    std::int64_t nowMs() const override {
        m_reads.fetch_add(1);
        return m_nowMs.load();
    }
    QTimeZone timeZone() const override { return m_zone; }

    void setNowMs(std::int64_t ms) { m_nowMs.store(ms); }
    void setLocal(const QString& localTime);
    void advanceMs(std::int64_t ms) { m_nowMs.fetch_add(ms); }

    // How often "now" was read: code that looks at the clock once per cycle has run that many
    // cycles, so a test can wait for cycles instead of sleeping.
    std::int64_t reads() const { return m_reads.load(); }

    // The instant, in seconds, of a local "yyyy-MM-dd HH:mm[:ss]" in this clock's zone.
    std::int64_t localSecs(const QString& localTime) const;

private:
    QTimeZone m_zone;
    std::atomic<std::int64_t> m_nowMs;
    mutable std::atomic<std::int64_t> m_reads{0};
};

} // namespace qarlin::test
