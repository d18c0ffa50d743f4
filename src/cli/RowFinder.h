#pragma once

#include "core/schedule/ChannelCatalog.h"
#include "core/schedule/DayList.h"
#include "core/schedule/ProgramEntry.h"

#include <QDate>
#include <QString>
#include <QStringView>
#include <QTimeZone>

#include <optional>
#include <vector>

namespace qarlin::cli {

class Console;

// Finds the row of one day that a typed time means: the row whose time text is exactly what was
// typed; else, for "HH:MM", the one row "HH:MM:SS" of that minute. When no row fits, the rows
// nearest to that time are at hand for a suggestion.
class RowFinder final {
public:
    enum class Outcome {
        Found,
        NotATime,  // neither a row's time text nor a time of day
        Ambiguous, // several rows of that minute; `rows` holds them
        None,      // no row fits; `rows` holds the nearest ones, in day order
    };
    struct Result {
        Outcome outcome = Outcome::None;
        ProgramEntry* entry = nullptr;
        std::vector<const ProgramEntry*> rows;
    };

    // `date` is the day of the list, for placing the typed time among the rows' starts.
    RowFinder(const DayList& list, QDate date, QTimeZone zone) : m_list(list), m_date(date), m_zone(std::move(zone)) {}

    Result find(QStringView typed) const;

    // The row a typed time means on the day `day` (of the date `date`) of a channel; nullptr after
    // saying why there is none on the console, with `status` set to the exit status.
    static ProgramEntry* findOrExplain(const Console& console, const Channel& channel, int day, QDate date,
                                       const QTimeZone& zone, const QString& time, int& status);

    // "HH:MM" or "HH:MM:SS", two digits each; "9:05" becomes "09:05". Nothing when the text is no
    // time of day.
    static std::optional<QString> normalizedTime(QStringView typed);

    // How many rows before and after the typed time a suggestion names.
    static constexpr int nearbyRows = 2;

private:
    std::vector<const ProgramEntry*> nearestTo(const QString& time) const;

    const DayList& m_list;
    QDate m_date;
    QTimeZone m_zone;
};

} // namespace qarlin::cli
