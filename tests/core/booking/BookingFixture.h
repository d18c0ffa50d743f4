#pragma once

// Small listings for the booking tests: rows added by hand to a fresh catalog in the week of
// Monday 2011-04-11, with starts in the clock's zone.

#include "core/schedule/ChannelCatalog.h"

#include "support/ManualClock.h"

#include <QDate>
#include <QString>

namespace qarlin::test {

inline const QDate fixtureMonday{2011, 4, 11};

// Appends a row "time title" to `day` (0 = Monday) of `channel`; its start is that local time.
inline EntryPtr addRow(Channel& channel, int day, const QString& time, const QString& title, const ManualClock& clock) {
    const QString local = fixtureMonday.addDays(day).toString(u"yyyy-MM-dd") + u' ' + time.left(5);
    EntryPtr entry = makeEntry(time, title, {}, clock.localSecs(local));
    channel.days[static_cast<std::size_t>(day)].push_back(entry);
    return entry;
}

} // namespace qarlin::test
