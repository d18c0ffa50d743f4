/*
 * Derives seconds from a clock's milliseconds and guards the system clock's replaceable zone with
 * a mutex.
 */
#include "core/platform/Clock.h"

#include <QDateTime>

namespace qarlin {

std::int64_t Clock::nowSecs() const {
    const std::int64_t ms = nowMs();
    // Plain division would round -1 ms up to 0; here it gives -(1000 / 1000) = -1, and -1001 ms
    // gives -2.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

SystemClock::SystemClock() : m_zone(QTimeZone::systemTimeZone()) {}

SystemClock::SystemClock(QTimeZone zone) : m_zone(std::move(zone)) {}

QTimeZone SystemClock::timeZone() const {
    const std::lock_guard lock(m_zoneMutex);
    return m_zone;
}

void SystemClock::setTimeZone(QTimeZone zone) {
    const std::lock_guard lock(m_zoneMutex);
    m_zone = std::move(zone);
}

std::int64_t SystemClock::nowMs() const {
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace qarlin
