#pragma once

// NotificationScheduler: the platform's timed user notification.
//
//   Handle h = scheduler.arm(dueLocal, u"卡林"_s, u"CCTV-1 周一 19:00 新闻联播"_s);
//   ...
//   scheduler.withdraw(h);
//
// When an armed notification is due it shows title and text to the user and sets the wake event
// the implementation was given at construction (the reminder service waits on it). Withdrawing
// cancels a notification that has not been shown yet. Both calls may come from any thread and
// must not block for long.

#include <QDateTime>
#include <QString>

#include <cstdint>

namespace qarlin {

class NotificationScheduler {
public:
    using Handle = std::uint64_t; // 0 means "nothing armed"

    virtual ~NotificationScheduler() = default;

    // Arms one notification for the local date and time `due`; returns its handle (never 0 on
    // success, 0 when it could not be armed).
    virtual Handle arm(const QDateTime& due, const QString& title, const QString& text) = 0;
    // Cancels the notification of `handle`; unknown or already shown handles are ignored.
    virtual void withdraw(Handle handle) = 0;
};

} // namespace qarlin
