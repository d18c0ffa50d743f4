#pragma once

#include "core/schedule/ProgramEntry.h"

#include <QJsonObject>
#include <QString>

namespace qarlin::cli {

// How listing rows are printed: as text lines for people and as JSON objects for programs.
class RowFormat final {
public:
    // "周一" … "周日" for dayIndex 0 … 6.
    static QString dayName(int dayIndex);

    // {"day","time","title","start","bookable"}.
    static QJsonObject row(const ProgramEntry& entry, int dayIndex);
    // row() plus "booked" and "rule".
    static QJsonObject bookedRow(const ProgramEntry& entry, int dayIndex);

    // "19:00     新闻联播", the time padded so that titles line up.
    static QString text(const ProgramEntry& entry);
    // text() behind a booking mark: "* " booked by the user, "R " booked by a rule, "  " neither.
    static QString markedText(const ProgramEntry& entry);
};

} // namespace qarlin::cli
