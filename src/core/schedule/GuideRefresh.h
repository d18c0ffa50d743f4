#pragma once

#include <QString>

#include <cstdint>

namespace qarlin {

class ScheduleStore;

// When a guide source's week wants importing again. A real guide rolls (today and a few days
// ahead), so the current week is imported anew once a day, and at once when it is missing, came
// from elsewhere (the archive, another guide) or was written in another zone than the one the
// listings are read in now.
class GuideRefresh final {
public:
    static constexpr std::int64_t maxAgeSecs = 24 * 60 * 60;

    // Whether an update from `source` (empty: no guide source, never due) is due at `nowSecs`.
    static bool due(const ScheduleStore& store, const QString& source, std::int64_t nowSecs);
};

} // namespace qarlin
