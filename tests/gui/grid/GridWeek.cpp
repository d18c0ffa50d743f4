/*
 * Fills a catalog's channels with hand-made rows for the grid tests, each row's instant worked out
 * from the same manual clock whose zone the layouts are built with.
 */
#include "GridWeek.h"

#include <QDate>

namespace qarlin::test {

Channel& GridWeek::channel(int index) {
    Channel* found = nullptr;
    int n = 0;
    catalog.forEachChannel([&](Channel& c) {
        if (n++ == index)
            found = &c;
    });
    return *found;
}

std::int64_t GridWeek::at(int day, const QString& time) const {
    return clock.localSecs(QDate(2011, 4, 11).addDays(day).toString(QStringLiteral("yyyy-MM-dd ")) + time);
}

EntryPtr GridWeek::add(int channelIndex, int day, const QString& time, const QString& title, bool nextDay) {
    // With `nextDay` only the instant moves: a 01:00 row of Tuesday is stored under Tuesday but
    // starts on Wednesday.
    EntryPtr row = makeEntry(time, title, {}, at(day + (nextDay ? 1 : 0), time));
    channel(channelIndex).days[static_cast<std::size_t>(day)].push_back(row);
    return row;
}

} // namespace qarlin::test
