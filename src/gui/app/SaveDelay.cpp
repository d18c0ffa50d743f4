/*
 * Runs two single-shot timers into one slot: a change restarts the quiet one but leaves a running
 * ceiling alone.
 */
#include "gui/app/SaveDelay.h"

namespace qarlin::gui {

TimerSaveDelay::TimerSaveDelay(QObject* parent, std::chrono::milliseconds quiet, std::chrono::milliseconds ceiling)
    : SaveDelay(parent) {
    for (QTimer* timer : {&m_quiet, &m_ceiling}) {
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, &TimerSaveDelay::fire);
    }
    m_quiet.setInterval(quiet);
    m_ceiling.setInterval(ceiling);
}

void TimerSaveDelay::arm() {
    if (!m_ceiling.isActive())
        m_ceiling.start();
    m_quiet.start();
}

void TimerSaveDelay::cancel() {
    m_quiet.stop();
    m_ceiling.stop();
}

void TimerSaveDelay::fire() {
    // Stopped first, so an arm() from a slot of due() starts a fresh run.
    cancel();
    Q_EMIT due();
}

} // namespace qarlin::gui
