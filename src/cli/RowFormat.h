#pragma once

#include "core/schedule/ProgramEntry.h"

#include <QJsonObject>
#include <QString>
#include <QTimeZone>

namespace qarlin::cli {

// How listing rows are printed: as text lines for people and as JSON objects for programs. In
// JSON a day counts 1 (Monday) to 7 (Sunday), as on the command line.
class RowFormat final {
public:
    // {"day","time","title","start","bookable"}.
    static QJsonObject row(const ProgramEntry& entry, int dayIndex);
    // row() plus "booked" and "rule".
    static QJsonObject bookedRow(const ProgramEntry& entry, int dayIndex);
    // A timed row of a channel: {"channel","day","time","title","start","startIso"}, the ISO 8601
    // start with the offset of `zone`.
    static QJsonObject timedRow(const QString& channel, const ProgramEntry& entry, int dayIndex, const QTimeZone& zone);
    // timedRow() plus "booked" and "rule".
    static QJsonObject markedTimedRow(const QString& channel, const ProgramEntry& entry, int dayIndex,
                                      const QTimeZone& zone);

    // "19:00     新闻联播", the time padded so that titles line up.
    static QString text(const ProgramEntry& entry);
    // "* " booked by the user, "R " booked by a rule, "  " neither.
    static QString mark(const ProgramEntry& entry);
    // text() behind its booking mark.
    static QString markedText(const ProgramEntry& entry);
};

} // namespace qarlin::cli
