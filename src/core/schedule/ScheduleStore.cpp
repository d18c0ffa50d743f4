/*
 * Derives this week's and next week's start in epoch seconds, key and folder path from the clock's
 * local date. All of them go through currentMonday(), so separate calls agree only while no Monday
 * midnight passes between them. The folder methods just build strings; createDirectoryTree() is
 * what makes a folder on disk.
 */
#include "core/schedule/ScheduleStore.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace qarlin {

ScheduleStore::ScheduleStore(QString dataFolder, const Clock& clock)
    : m_dataFolder(std::move(dataFolder)), m_clock(clock) {}

QString ScheduleStore::programsFolder() const {
    return m_dataFolder + u"/programs"_s;
}

QDate ScheduleStore::currentMonday() const {
    const QDate today = QDateTime::fromMSecsSinceEpoch(m_clock.nowMs(), m_clock.timeZone()).date();
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so Monday adds 0 and Sunday steps back 6
    // days.
    return today.addDays(1 - today.dayOfWeek());
}

std::int64_t ScheduleStore::mondayStart(QDate monday) const {
    // startOfDay also copes with zones whose clocks skip midnight itself.
    return monday.startOfDay(m_clock.timeZone()).toSecsSinceEpoch();
}

std::int64_t ScheduleStore::currentWeekBase() const {
    return mondayStart(currentMonday());
}

std::int64_t ScheduleStore::nextWeekBase() const {
    // Seven calendar days, not 604800 seconds: a week with a clock change is an hour or so longer
    // or shorter.
    return mondayStart(currentMonday().addDays(7));
}

QString ScheduleStore::weekKey(QDate monday) {
    return QString::number(monday.year()) + u'-' + QString::number(monday.month()) + u'-' +
           QString::number(monday.day());
}

QString ScheduleStore::currentWeekKey() const {
    return weekKey(currentMonday());
}

QString ScheduleStore::nextWeekKey() const {
    return weekKey(currentMonday().addDays(7));
}

QString ScheduleStore::currentWeekFolder() const {
    return programsFolder() + u'/' + currentWeekKey() + u'/';
}

QString ScheduleStore::nextWeekFolder() const {
    return programsFolder() + u'/' + nextWeekKey() + u'/';
}

bool ScheduleStore::pathExists(const QString& path) {
    if (path.isEmpty())
        return false;
    return QFileInfo::exists(path);
}

bool ScheduleStore::createDirectoryTree(const QString& path) {
    if (pathExists(path))
        return true;
    return !path.isEmpty() && QDir().mkpath(path);
}

} // namespace qarlin
