#pragma once

#include "SampleWeekWriter.h"

#include "core/platform/Clock.h"
#include "core/schedule/ScheduleStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace qarlin::bench {

// A generated week (93 channels, 7 days, 40–50 rows a day) installed as the current week of a
// store in a temporary data folder (UTF-8 unless told), on a clock that stands on Wednesday 2011-04-13 in Shanghai.
// With `copies` above one every file holds its text that many times over: a week that many times
// as large, in files of the same kind.
struct InstalledSampleWeek {
    QTemporaryDir dir;
    FixedClock clock{QTimeZone("Asia/Shanghai"), 1302660000000};
    ScheduleStore store{dir.path(), clock};

    explicit InstalledSampleWeek(tools::SampleWeekWriter::Encoding encoding = tools::SampleWeekWriter::Encoding::Utf8,
                                 int copies = 1) {
        const QString folder = store.currentWeekFolder();
        tools::SampleWeekWriter(store.currentMonday(), 20110411, encoding).writeAll(folder);
        if (copies <= 1)
            return;
        for (const QString& name : QDir(folder).entryList(QDir::Files)) {
            QFile file(folder + name);
            if (!file.open(QIODevice::ReadWrite))
                continue;
            const QByteArray once = file.readAll();
            file.write(once.repeated(copies - 1));
        }
    }
};

} // namespace qarlin::bench
