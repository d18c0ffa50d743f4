#pragma once

#include "SampleWeekWriter.h"

#include "core/platform/Clock.h"
#include "core/schedule/ScheduleStore.h"

#include <QTemporaryDir>

namespace qarlin::bench {

// A generated week (93 channels, 7 days, 40–50 rows a day) installed as the current week of a
// store in a temporary data folder (UTF-8 unless told), on a clock that stands on Wednesday 2011-04-13 in Shanghai.
struct InstalledSampleWeek {
    QTemporaryDir dir;
    FixedClock clock{QTimeZone("Asia/Shanghai"), 1302660000000};
    ScheduleStore store{dir.path(), clock};

    explicit InstalledSampleWeek(tools::SampleWeekWriter::Encoding encoding = tools::SampleWeekWriter::Encoding::Utf8) {
        tools::SampleWeekWriter(store.currentMonday(), 20110411, encoding).writeAll(store.currentWeekFolder());
    }
};

} // namespace qarlin::bench
