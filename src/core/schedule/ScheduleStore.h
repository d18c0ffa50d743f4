#pragma once

#include "core/platform/Clock.h"

#include <QDate>
#include <QString>

#include <cstdint>

namespace qarlin {

// The on-disk home of the listings: <data folder>/programs/<week key>/<listing file>. Nothing is
// held in memory; every call reads the clock and the file system anew.
class ScheduleStore final {
public:
    ScheduleStore(QString dataFolder, const Clock& clock);

    const QString& dataFolder() const { return m_dataFolder; }
    const Clock& clock() const { return m_clock; }

    // <data folder>/programs, without a trailing separator.
    QString programsFolder() const;

    // Local midnight at the start of the Monday of the week containing today, and seven days on.
    std::int64_t currentWeekBase() const;
    std::int64_t nextWeekBase() const;

    // "%d-%d-%d" of those Mondays, without leading zeros: "2011-4-11".
    QString currentWeekKey() const;
    QString nextWeekKey() const;

    // programsFolder() + "/" + key + "/": a listing file's path is this followed by its name.
    QString currentWeekFolder() const;
    QString nextWeekFolder() const;

    QDate currentMonday() const;
    static QString weekKey(QDate monday);

    // True when anything, file or folder, exists at the path.
    static bool pathExists(const QString& path);
    // Makes the folder exist with all missing parents; true when it exists afterwards.
    static bool createDirectoryTree(const QString& path);

private:
    std::int64_t mondayStart(QDate monday) const;

    QString m_dataFolder;
    const Clock& m_clock;
};

} // namespace qarlin
