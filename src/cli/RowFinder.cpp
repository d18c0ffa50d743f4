/*
 * Turns a time typed by the user into one row of a channel's day, or into an error message that
 * helps the user type a better one. The lookup tries the text as typed, then a normalized form,
 * and sorts the result into found, ambiguous, not a time or none. When nothing fits, it gathers
 * the bookable rows around that time as suggestions. The entry point prints the matching message
 * and sets the exit status, while the search itself prints nothing.
 */
#include "cli/RowFinder.h"

#include "cli/CliText.h"
#include "cli/Console.h"
#include "cli/ExitCode.h"
#include "core/booking/BookedProgram.h"

#include <QDateTime>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace qarlin::cli {

namespace {

// The rows of one day that a typed time does not fit, as "19:00 新闻联播, 19:30 焦点访谈".
QString rowsText(const std::vector<const ProgramEntry*>& rows) {
    QStringList texts;
    for (const ProgramEntry* row : rows)
        texts.append(row->timeText + u' ' + row->title);
    return texts.join(u", "_s);
}

} // namespace

// Returns a non-owning pointer to the row, or null once the reason is printed. `day` indexes the
// channel's days unchecked, so the caller must pass a valid one.
ProgramEntry* RowFinder::findOrExplain(const Console& console, const Channel& channel, int day, QDate date,
                                       const QTimeZone& zone, const QString& time, int& status) {
    const RowFinder::Result found = RowFinder(channel.days[static_cast<std::size_t>(day)], date, zone).find(time);
    const QString dayText = bookedDayName(day) + u" ("_s + date.toString(u"yyyy-M-d"_s) + u')';
    // Also set when a row is found, so callers must test the pointer before they use `status`.
    status = exitFailed;
    switch (found.outcome) {
    case RowFinder::Outcome::Found:
        return found.entry;
    case RowFinder::Outcome::NotATime:
        console.error(CliText::tr("the time is HH:MM or HH:MM:SS as the listings give it, not \"%1\".").arg(time));
        status = exitUsage;
        return nullptr;
    case RowFinder::Outcome::Ambiguous:
        console.error(CliText::tr("%1 has several programmes in the minute %2 on %3: %4; give the seconds.")
                          .arg(channel.displayName, time, dayText, rowsText(found.rows)));
        return nullptr;
    case RowFinder::Outcome::None:
        if (found.rows.empty())
            console.error(CliText::tr("%1 has no programme at %2 on %3, nor any other that can be booked.")
                              .arg(channel.displayName, time, dayText));
        else
            console.error(CliText::tr("%1 has no programme at %2 on %3; the nearest are: %4.")
                              .arg(channel.displayName, time, dayText, rowsText(found.rows)));
        return nullptr;
    }
    return nullptr;
}

// Pads the hour to two digits and keeps seconds only if typed: " 7:05 " gives "07:05", "7:05:09"
// gives "07:05:09", and "24:00" gives nullopt.
std::optional<QString> RowFinder::normalizedTime(QStringView typed) {
    static const QRegularExpression pattern(u"^([01]?[0-9]|2[0-3]):([0-5][0-9])(?::([0-5][0-9]))?$"_s);
    const QRegularExpressionMatch match = pattern.match(typed.trimmed().toString());
    if (!match.hasMatch())
        return std::nullopt;
    QString time = match.captured(1).rightJustified(2, u'0') + u':' + match.captured(2);
    if (match.hasCaptured(3))
        time += u':' + match.captured(3);
    return time;
}

RowFinder::Result RowFinder::find(QStringView typed) const {
    // An exact match wins before the minute is widened: "19:00" picks the row "19:00" even if
    // "19:00:30" exists too.
    for (const DayRow& entry : m_list)
        if (entry->timeText == typed)
            return Result{.outcome = Outcome::Found, .entry = entry.get(), .rows = {}};
    const std::optional<QString> time = normalizedTime(typed);
    if (!time)
        return Result{.outcome = Outcome::NotATime, .entry = nullptr, .rows = {}};

    Result result;
    for (const DayRow& entry : m_list) {
        const bool sameTime = entry->timeText == *time;
        // Only a time typed without seconds widens to its minute: "19:00" fits "19:00:30", but
        // "19:00:00" does not fit a row "19:00".
        const bool sameMinute = time->size() == 5 && entry->timeText.size() == 8 && entry->timeText.startsWith(*time) &&
                                entry->timeText.at(5) == u':';
        if (sameTime || sameMinute) {
            // Overwritten by each match, so it holds only for a single one; the ambiguous case
            // resets it.
            result.entry = entry.get();
            result.rows.push_back(entry.get());
        }
    }
    if (result.rows.size() == 1) {
        result.outcome = Outcome::Found;
        result.rows.clear();
    } else if (result.rows.size() > 1) {
        result.outcome = Outcome::Ambiguous;
        result.entry = nullptr;
    } else {
        result.outcome = Outcome::None;
        result.rows = nearestTo(*time);
    }
    return result;
}

// `time` must already be normalized, as its length selects the parse format. Rows with no start or
// not bookable are left out.
std::vector<const ProgramEntry*> RowFinder::nearestTo(const QString& time) const {
    const QTime clock = QTime::fromString(time, time.size() == 5 ? u"HH:mm"_s : u"HH:mm:ss"_s);
    const std::int64_t instant = QDateTime(m_date, clock, m_zone).toSecsSinceEpoch();
    std::vector<const ProgramEntry*> timed;
    for (const DayRow& entry : m_list)
        if (entry->start != 0 && entry->isBookable())
            timed.push_back(entry.get());
    // The rows are in day order; the first that starts after the typed time splits them.
    const auto later =
        std::find_if(timed.begin(), timed.end(), [&](const ProgramEntry* entry) { return entry->start > instant; });
    // Both ends are clamped to the list. With starts 18:00, 19:00, 19:30 and 19:15 typed, `later`
    // is 19:30, leaving at most two rows before it and one from it on.
    const auto first = later - std::min<std::ptrdiff_t>(nearbyRows, later - timed.begin());
    const auto last = later + std::min<std::ptrdiff_t>(nearbyRows, timed.end() - later);
    return {first, last};
}

} // namespace qarlin::cli
