/*
 * Chooses which week's listings fill the session's catalog and remembers the choice for the
 * sentence that describes it. load first brings in the session's own week, then hands over to
 * loadPicked when another valid Monday was asked for. Folder names and dates are matched through
 * week keys, and m_monday and m_picked tell description which week to name.
 */
#include "cli/WeekListings.h"

#include "cli/CliText.h"
#include "cli/Session.h"
#include "core/platform/Clock.h"
#include "core/schedule/ListingLoader.h"
#include "core/schedule/ScheduleStore.h"

#include <QDateTime>
#include <QDir>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace qarlin::cli {

namespace {

QString keysText(const QList<QDate>& mondays) {
    QStringList keys;
    for (const QDate& monday : mondays)
        keys.append(ScheduleStore::weekKey(monday));
    return keys.isEmpty() ? CliText::tr("none") : keys.join(u", "_s);
}

} // namespace

QDate WeekListings::mondayOfKey(const QString& key) {
    const QStringList parts = key.split(u'-');
    if (parts.size() != 3)
        return {};
    bool ok[3] = {false, false, false};
    const QDate date(parts.at(0).toInt(&ok[0]), parts.at(1).toInt(&ok[1]), parts.at(2).toInt(&ok[2]));
    // QDate rejects impossible dates such as 2011-2-30, and the weekday test turns away 2011-4-12,
    // a Tuesday.
    if (!ok[0] || !ok[1] || !ok[2] || !date.isValid() || date.dayOfWeek() != Qt::Monday)
        return {};
    return date;
}

QList<QDate> WeekListings::installedMondays(const ScheduleStore& store) {
    QList<QDate> mondays;
    const QStringList folders = QDir(store.programsFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& folder : folders) {
        const QDate monday = mondayOfKey(folder);
        // Only the folder the key spells itself ("2011-4-11", not "2011-04-11") is read.
        if (monday.isValid() && ScheduleStore::weekKey(monday) == folder)
            mondays.append(monday);
    }
    // Folder names come sorted as text, which puts 2011-10-3 before 2011-4-11; sorting the dates
    // gives the oldest first.
    std::sort(mondays.begin(), mondays.end());
    return mondays;
}

QDate WeekListings::today() const {
    // The date depends on the clock's zone: 23:30 UTC is already the next day at UTC+8.
    return QDateTime::fromMSecsSinceEpoch(m_session.clock().nowMs(), m_session.clock().timeZone()).date();
}

bool WeekListings::load(QDate monday) {
    m_session.loadMarkedListings();
    m_monday = m_session.shownMonday();
    m_picked = false;
    if (monday.isValid() && monday != m_monday)
        return loadPicked(monday);
    if (m_session.listingsEmpty()) {
        m_session.console().error(m_session.noListingsSentence());
        return false;
    }
    return true;
}

bool WeekListings::loadPicked(QDate monday) {
    const ScheduleStore& store = m_session.store();
    const QList<QDate> installed = installedMondays(store);
    // Checked before the catalog is touched, so a refused week leaves the session's listings
    // loaded.
    if (!installed.contains(monday)) {
        m_session.console().error(CliText::tr("no listings are installed for the week %1; the installed weeks are: %2.")
                                      .arg(ScheduleStore::weekKey(monday), keysText(installed)));
        return false;
    }
    // A store whose current week is the picked one gives the folder and the week's base.
    const QTimeZone zone = m_session.clock().timeZone();
    // Noon keeps the instant inside the Monday even where a daylight-saving change skips midnight.
    const FixedClock inThatWeek(zone, QDateTime(monday, QTime(12, 0), zone).toMSecsSinceEpoch());
    const ScheduleStore thatWeek(m_session.dataFolder(), inThatWeek);
    ListingLoader(thatWeek, zone).loadAllListings(m_session.catalog());
    // The fresh rows carry no marks: the rules mark theirs again, user bookings stay unseen.
    m_session.bookedList().applyRuleMarks(m_session.pages().rules());
    // Set only once the week is loaded; after a refusal both members still describe the session's
    // week.
    m_monday = monday;
    m_picked = true;
    return true;
}

QString WeekListings::description() const {
    const QString key = ScheduleStore::weekKey(m_monday);
    // A picked week is explained by the request alone, so it is answered before the choice between
    // current and next week.
    if (m_picked)
        return CliText::tr("week %1, as asked.").arg(key);
    if (m_session.nextWeekShown())
        return CliText::tr("week %1, the next week, since the current week %2 is not installed.")
            .arg(key, m_session.store().currentWeekKey());
    return CliText::tr("week %1, the current week.").arg(key);
}

} // namespace qarlin::cli
