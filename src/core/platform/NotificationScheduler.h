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
//
// A reminder may say which programmes it is about (armReminder): an implementation that can offer
// actions on a shown notification ("稍后提醒", "打开") acts on those; one that cannot shows the
// notification as arm would.

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <vector>

namespace qarlin {

// A programme a reminder is about.
struct RemindedProgramme {
    QString channel;  // display name
    QString timeText; // day and listing time, "周一 19:20"
    QString title;
    std::int64_t start = 0;
    std::int64_t until = 0; // when it gives way to the channel's next row; 0 when no row follows

    // Over by `instant`, as far as the listings tell (a last row has no known end).
    bool hasEndedBy(std::int64_t instant) const { return until != 0 && until <= instant; }
    friend bool operator==(const RemindedProgramme&, const RemindedProgramme&) = default;
};

class NotificationScheduler {
public:
    using Handle = std::uint64_t; // 0 means "nothing armed"

    virtual ~NotificationScheduler() = default;

    // Arms one notification for the local date and time `due`; returns its handle (never 0 on
    // success, 0 when it could not be armed).
    virtual Handle arm(const QDateTime& due, const QString& title, const QString& text) = 0;
    // As arm, for a reminder of `programmes`.
    virtual Handle armReminder(const QDateTime& due, const QString& title, const QString& text,
                               const std::vector<RemindedProgramme>& programmes) {
        static_cast<void>(programmes);
        return arm(due, title, text);
    }
    // Cancels the notification of `handle`; unknown or already shown handles are ignored.
    virtual void withdraw(Handle handle) = 0;
};

} // namespace qarlin
