#pragma once

#include "core/platform/Clock.h"
#include "core/schedule/ProgramEntry.h"

#include <cstdint>

namespace qarlin {

// Day numbering, today's tab, the programme on the air and the start of the next week, all read
// against the injected clock and its time zone.
class WeekModel final {
public:
    static constexpr int wholeWeekTab = 0;

    explicit WeekModel(const Clock& clock) : m_clock(clock) {}

    static constexpr int tabIndex(int dayIndex) { return dayIndex + 1; }
    static constexpr int dayIndex(int tabIndex) { return tabIndex - 1; }

    // 1 = Monday … 7 = Sunday, for the local weekday of now.
    int todayTab() const;

    // Milliseconds from now until the next local Monday 00:00.
    std::int64_t msUntilNextWeek() const;

    // Which row a programme list shows at its top so the programme on the air is first: the
    // row before the first row that starts after `now`. -1 means leave the list as it is (no
    // later row, or the first row is already later). `entryAt(i)` gives row i's entry, or
    // nullptr for a separator row, which is skipped but counts for the index.
    template <typename EntryAt> static int currentTopRow(int rowCount, EntryAt&& entryAt, std::int64_t now) {
        for (int i = 0; i < rowCount; ++i) {
            const ProgramEntry* entry = entryAt(i);
            if (entry == nullptr)
                continue;
            if (entry->start > now)
                return i > 0 ? i - 1 : -1;
        }
        return -1;
    }

private:
    const Clock& m_clock;
};

} // namespace qarlin
