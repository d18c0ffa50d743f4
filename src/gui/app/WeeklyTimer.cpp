#include "gui/app/WeeklyTimer.h"

#include "core/schedule/WeekModel.h"

#include <algorithm>

namespace qarlin::gui {

WeeklyTimer::WeeklyTimer(const Clock& clock, std::chrono::milliseconds recheck, QObject* parent)
    : QObject(parent), m_clock(clock), m_recheck(recheck), m_timer(this) {
    m_timer.setObjectName(QStringLiteral("recheckTimer"));
    m_timer.setSingleShot(true);
    // A coarse timer may be late by 5 % of its interval, which is hours for a week.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &WeeklyTimer::check);
}

void WeeklyTimer::start() {
    m_dueMs = m_clock.nowMs() + WeekModel(m_clock).msUntilNextWeek();
    arm();
}

void WeeklyTimer::check() {
    const std::int64_t now = m_clock.nowMs();
    const std::int64_t nextMonday = now + WeekModel(m_clock).msUntilNextWeek();
    if (now >= m_dueMs) {
        m_dueMs = nextMonday;
        arm();
        Q_EMIT weekBegan();
        return;
    }
    // A clock set back by days waits for the Monday that now comes first.
    m_dueMs = std::min(m_dueMs, nextMonday);
    arm();
}

void WeeklyTimer::arm() {
    const std::int64_t wait = std::clamp<std::int64_t>(m_dueMs - m_clock.nowMs(), 0, m_recheck.count());
    m_timer.start(static_cast<int>(wait));
}

} // namespace qarlin::gui
