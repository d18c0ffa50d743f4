/*
 * Adds an offset, fixed once at construction, to the system time, so the clock runs on from
 * startMs.
 */
#include "cli/ShiftedClock.h"

#include <QDateTime>

namespace qarlin::cli {

ShiftedClock::ShiftedClock(QTimeZone zone, std::int64_t startMs)
    : m_zone(std::move(zone)), m_shiftMs(startMs - QDateTime::currentMSecsSinceEpoch()) {}

std::int64_t ShiftedClock::nowMs() const {
    return QDateTime::currentMSecsSinceEpoch() + m_shiftMs;
}

} // namespace qarlin::cli
