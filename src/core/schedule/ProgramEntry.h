#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace qarlin {

// One listing row. Entries are shared: a channel's day lists own them, and list rows or
// searches that still hold an entry keep it alive across a reload of the channel.
struct ProgramEntry {
    QString timeText;
    QString title;
    QString channelLabel;
    std::int32_t booked = 0;
    std::int32_t bookedByRule = 0;
    std::int64_t start = 0;

    // True for "HH:MM…" rows: longer than 4 characters with an ASCII colon third.
    bool isBookable() const;

    // The booked bit is set (by the user or by a rule).
    bool isBooked() const { return (booked & 1) != 0; }
    // Booked, and not by a rule: what the bookings file keeps and the user rows show.
    bool isBookedByUser() const { return isBooked() && bookedByRule == 0; }
    // Booked and starting at `nowSecs` or later (a reminder is still due).
    bool isBookedFrom(std::int64_t nowSecs) const { return isBooked() && start >= nowSecs; }
};

using EntryPtr = std::shared_ptr<ProgramEntry>;

// The rows of one weekday of one channel, in file order.
using DayList = std::vector<EntryPtr>;

inline constexpr int daysPerWeek = 7;

EntryPtr makeEntry(QString timeText, QString title, QString channelLabel = {}, std::int64_t start = 0,
                   std::int32_t booked = 0, std::int32_t bookedByRule = 0);

} // namespace qarlin
