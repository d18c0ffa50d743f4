#pragma once

#include "core/schedule/ChannelCatalog.h"

#include "support/ManualClock.h"

#include <QString>

namespace qarlin::test {

// A hand-made week of the catalog's channels (Monday 2011-04-11), on a clock at Wednesday
// 2011-04-13 12:10 in Shanghai. Rows are added as a listing file lists them: under a day, with a
// time of that day or, `nextDay`, of the morning after (a row past midnight).
struct GridWeek {
    GridWeek() = default;
    // The user's own channels `more` after the catalog's.
    explicit GridWeek(const std::vector<UserChannel>& more) : catalog(more) {}

    ManualClock clock{"Asia/Shanghai", QStringLiteral("2011-04-13 12:10")};
    ChannelCatalog catalog;

    // The catalog's `index`th channel in catalog order (0: CCTV-1).
    Channel& channel(int index);
    EntryPtr add(int channelIndex, int day, const QString& time, const QString& title, bool nextDay = false);
    // The instant of a local time on the week's day `day` (0 = Monday), "HH:mm[:ss]".
    std::int64_t at(int day, const QString& time) const;
};

} // namespace qarlin::test
