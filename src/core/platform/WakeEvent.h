#pragma once

// WakeEvent: an auto-reset event between threads.
//
//   WakeEvent wake;
//   // waiting thread:          // any other thread:
//   if (wake.waitFor(60000))    wake.set();
//       ...woken...
//
// set() leaves the event signalled until one wait consumes it; a set before the wait is not lost,
// several sets before one wait count as one.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace qarlin {

class WakeEvent final {
public:
    WakeEvent() = default;
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;

    void set();
    // Waits until signalled and resets the event.
    void wait();
    // Waits at most `timeout`; true when signalled (and then reset), false when the time ran out.
    bool waitFor(std::chrono::milliseconds timeout);
    // Whether it is signalled now, without consuming it.
    bool isSet() const;
    // How many threads are blocked in wait() now (tests see a thread settle into waiting).
    int waitersWithoutLimit() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_signalled = false;
    int m_waitersWithoutLimit = 0;
};

} // namespace qarlin
