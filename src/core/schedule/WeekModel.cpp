/*
 * Works out today's tab and the wait until next week from the clock's local date.
 */
#include "core/schedule/WeekModel.h"

#include <QDateTime>

namespace qarlin {

int WeekModel::todayTab() const {
    return QDateTime::fromMSecsSinceEpoch(m_clock.nowMs(), m_clock.timeZone()).date().dayOfWeek();
}

std::int64_t WeekModel::msUntilNextWeek() const {
    const std::int64_t now = m_clock.nowMs();
    const QDate today = QDateTime::fromMSecsSinceEpoch(now, m_clock.timeZone()).date();
    // Monday (1) adds 7 days and Sunday (7) adds 1, so today is never chosen.
    const QDate nextMonday = today.addDays(8 - today.dayOfWeek());
    return nextMonday.startOfDay(m_clock.timeZone()).toMSecsSinceEpoch() - now;
}

} // namespace qarlin
