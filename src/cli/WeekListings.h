#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace qarlin {
class ScheduleStore;
}

namespace qarlin::cli {

class Session;

// The week whose listings a command shows: the one the desktop program shows (the current week,
// else the next when the current is not installed), or any installed week the user picked.
class WeekListings final {
public:
    explicit WeekListings(Session& session) : m_session(session) {}

    // Loads the bookings and the listings of the desktop program's week, then, when `monday` is
    // valid and another week, that week's listings in their place (with the rules' marks; the
    // user bookings in "tv.qdx" belong to the desktop program's week only). False after saying
    // why when that week is not installed or no listings are installed at all.
    bool load(QDate monday = {});

    // Today's date in the clock's zone, for the day words today and tomorrow.
    QDate today() const;

    // The Monday of the week loaded.
    QDate monday() const { return m_monday; }
    // True when the loaded week is the one whose user bookings "tv.qdx" keeps.
    bool isBookingsWeek() const { return !m_picked; }
    // "week 2011-4-11, the current week." and the like: which week is shown and why.
    QString description() const;

    // The Mondays of the week folders in programs/, oldest first.
    static QList<QDate> installedMondays(const ScheduleStore& store);
    // The Monday a week key "Y-M-D" names; an invalid date when it names no Monday.
    static QDate mondayOfKey(const QString& key);
    static QDate mondayOf(QDate date) { return date.addDays(1 - date.dayOfWeek()); }

private:
    bool loadPicked(QDate monday);

    Session& m_session;
    QDate m_monday;
    bool m_picked = false;
};

} // namespace qarlin::cli
