#pragma once

#include "core/schedule/ProgramDetails.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <array>
#include <cstdint>
#include <map>
#include <memory>

namespace qarlin {

class ChannelCatalog;
struct Channel;

// Programmes of catalog channels gathered for the listing files of their weeks: each programme
// goes to the week and the weekday of its local start day in the zone, rows sorted by start,
// one row per (channel, start). writeWeek() writes a week in the listing text format, and the
// rows' details beside it (WeekDetails).
class ListingWeeks final {
public:
    struct Row {
        std::int64_t start = 0;
        QString title;
        std::shared_ptr<const ProgramDetails> details; // null when the guide gives none
    };

    // A listing line is read in pieces of at most 511 characters: "HH:MM:SS\t" and the title
    // stay within that.
    static constexpr qsizetype maxLineLength = 511;

    explicit ListingWeeks(QTimeZone zone);

    // False (nothing added) when the channel already has a programme starting then.
    bool add(const QString& catalogName, std::int64_t start, const QString& title);
    bool add(const QString& catalogName, Row row);

    // The Mondays of every week holding a programme, in order.
    QList<QDate> mondays() const;
    // Programmes of the channel in the week of `monday`.
    int count(const QString& catalogName, QDate monday) const;

    // The listing file of one channel for the week of `monday`: "YYYY/M/D" first in "01.txt",
    // the seven weekday headers, under each the day's rows "HH:MM<TAB>title" (with ":SS" when
    // the start has seconds). UTF-8.
    // The days `kept` holds rows for (a day's lines, each ending in a line break) take those
    // rows instead of the guide's.
    using DayTexts = std::array<QString, 7>;
    QByteArray channelFile(const Channel& channel, QDate monday, const DayTexts& kept = {}) const;
    // The details side file of the week of `monday`: empty when no row written has details. With
    // `keptFolder`, the details of its rows on the days not `covered` by the guide are kept too.
    QByteArray detailsFile(const ChannelCatalog& catalog, QDate monday, const QString& keptFolder = {},
                           const std::array<bool, 7>& covered = {}) const;
    // Writes the files of every catalog channel (those without programmes hold the headers
    // only, so no stale rows survive a reload) into `folder`; false with a sentence on failure.
    // With `keptFolder`, an installed folder of the same week, the days the guide has no
    // programme on (a rolling guide lacks the week's past days) keep that folder's rows.
    bool writeWeek(const ChannelCatalog& catalog, QDate monday, const QString& folder, QString* error,
                   const QString& keptFolder = {}) const;
    // Weekdays (0 = Monday) of the week of `monday` on which any channel has a programme.
    std::array<bool, 7> coveredDays(QDate monday) const;
    // The rows under each weekday header of a listing file's text.
    static DayTexts daySections(QStringView text);

    // Title text for a row: tabs and line breaks made blanks, trimmed, cut to the line limit
    // (never inside a surrogate pair).
    static QString rowTitle(const QString& title, qsizetype timeLength);

    const QTimeZone& zone() const { return m_zone; }

private:
    struct Kept {
        QString title;
        std::shared_ptr<const ProgramDetails> details;
    };
    // The rows of the channel's week of `monday` as written: day, time text, title, row.
    template <typename Visit> void forEachWritten(const QString& catalogName, QDate monday, Visit&& visit) const;
    QDate mondayOf(std::int64_t start) const;

    QTimeZone m_zone;
    // catalog name → start → row
    QHash<QString, std::map<std::int64_t, Kept>> m_rows;
};

} // namespace qarlin
