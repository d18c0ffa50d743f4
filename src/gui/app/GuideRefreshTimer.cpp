/*
 * Limits a repeating timer to one signal a day, using a time stamp that start() sets and each
 * emitted refresh renews.
 */
#include "gui/app/GuideRefreshTimer.h"

#include "core/platform/Clock.h"

using namespace Qt::StringLiterals;

namespace qarlin::gui {

GuideRefreshTimer::GuideRefreshTimer(const Clock& clock, std::function<bool()> due, std::chrono::milliseconds recheck,
                                     QObject* parent)
    : QObject(parent), m_clock(clock), m_due(std::move(due)) {
    m_timer.setObjectName(u"guideRefreshTimer"_s);
    m_timer.setInterval(recheck);
    connect(&m_timer, &QTimer::timeout, this, &GuideRefreshTimer::check);
}

void GuideRefreshTimer::start() {
    m_lastSecs = m_clock.nowSecs();
    m_timer.start();
}

void GuideRefreshTimer::check() {
    const std::int64_t now = m_clock.nowSecs();
    // Within the gap m_due is not asked; a no keeps the old stamp, so the next recheck asks again.
    if (now - m_lastSecs < minGapSecs || !m_due())
        return;
    m_lastSecs = now;
    Q_EMIT refreshDue();
}

} // namespace qarlin::gui
