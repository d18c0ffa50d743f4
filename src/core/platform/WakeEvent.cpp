/*
 * A flag under a mutex carries the signal and the condition variable merely wakes a waiter, so
 * spurious wake-ups are harmless.
 */
#include "core/platform/WakeEvent.h"

namespace qarlin {

void WakeEvent::set() {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_signalled = true;
    }
    // Notifying after unlocking spares the woken thread a wait for the mutex.
    m_changed.notify_one();
}

void WakeEvent::wait() {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Counted under the lock, so a wait that finds the flag set never shows up.
    ++m_waitersWithoutLimit;
    m_changed.wait(lock, [this] { return m_signalled; });
    --m_waitersWithoutLimit;
    m_signalled = false;
}

bool WakeEvent::waitFor(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_changed.wait_for(lock, timeout, [this] { return m_signalled; }))
        return false;
    m_signalled = false;
    return true;
}

int WakeEvent::waitersWithoutLimit() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_waitersWithoutLimit;
}

bool WakeEvent::isSet() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_signalled;
}

} // namespace qarlin
