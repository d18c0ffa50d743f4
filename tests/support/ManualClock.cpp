/*
 * Turns local times given as text into the instant at which the clock stands.
 */
#include "support/ManualClock.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace qarlin::test {

ManualClock::ManualClock(QTimeZone zone, std::int64_t nowMs) : m_zone(std::move(zone)), m_nowMs(nowMs) {}

ManualClock::ManualClock(const char* zoneId, const QString& localTime) : m_zone(QByteArray(zoneId)), m_nowMs(0) {
    setLocal(localTime);
}

std::int64_t ManualClock::localSecs(const QString& localTime) const {
    QDateTime local = QDateTime::fromString(localTime, u"yyyy-MM-dd HH:mm:ss"_s);
    if (!local.isValid())
        local = QDateTime::fromString(localTime, u"yyyy-MM-dd HH:mm"_s);
    if (!local.isValid())
        throw std::invalid_argument("bad local time in test");
    // The parsed value is in the computer's own zone, so only its date and time are kept and read
    // again in m_zone: 1970-01-01 08:00 in Asia/Shanghai gives 0 on any machine.
    return QDateTime(local.date(), local.time(), m_zone).toSecsSinceEpoch();
}

void ManualClock::setLocal(const QString& localTime) {
    m_nowMs.store(localSecs(localTime) * 1000);
}

} // namespace qarlin::test
