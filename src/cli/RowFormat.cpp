/*
 * Builds the JSON objects and text lines that represent listing rows. The JSON forms grow from two
 * bases, one for a plain row and one with channel and ISO start, to which the same two booking
 * flags can be added. The marked text form puts a two-character mark before the padded time and
 * the title.
 */
#include "cli/RowFormat.h"

#include "core/booking/BookedProgram.h"
#include "core/schedule/WeekModel.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace qarlin::cli {

namespace {

void addMarks(QJsonObject& object, const ProgramEntry& entry) {
    object.insert(u"booked"_s, entry.isBooked());
    object.insert(u"rule"_s, entry.bookedByRule != 0);
}

} // namespace

QJsonObject RowFormat::row(const ProgramEntry& entry, int dayIndex) {
    // The start is cast because std::int64_t can be a long, for which the QJsonValue constructors
    // are ambiguous.
    return QJsonObject{
        {u"day"_s, WeekModel::tabIndex(dayIndex)}, {u"time"_s, entry.timeText.toString()},
        {u"title"_s, entry.title.toString()},      {u"start"_s, static_cast<qint64>(entry.start)},
        {u"bookable"_s, entry.isBookable()},
    };
}

QJsonObject RowFormat::bookedRow(const ProgramEntry& entry, int dayIndex) {
    QJsonObject object = row(entry, dayIndex);
    addMarks(object, entry);
    return object;
}

QJsonObject RowFormat::timedRow(const QString& channel, const ProgramEntry& entry, int dayIndex,
                                const QTimeZone& zone) {
    return QJsonObject{
        {u"channel"_s, channel},
        {u"day"_s, WeekModel::tabIndex(dayIndex)},
        {u"time"_s, entry.timeText.toString()},
        {u"title"_s, entry.title.toString()},
        {u"start"_s, static_cast<qint64>(entry.start)},
        {u"startIso"_s, QDateTime::fromSecsSinceEpoch(entry.start, zone).toString(Qt::ISODate)},
    };
}

QJsonObject RowFormat::markedTimedRow(const QString& channel, const ProgramEntry& entry, int dayIndex,
                                      const QTimeZone& zone) {
    QJsonObject object = timedRow(channel, entry, dayIndex, zone);
    addMarks(object, entry);
    return object;
}

QString RowFormat::text(const ProgramEntry& entry) {
    // 19:00 is filled up to 9 characters and a space follows, so the title starts at column 11; a
    // longer time text is not cut.
    return entry.timeText.toString().leftJustified(9) + u' ' + entry.title;
}

QString RowFormat::mark(const ProgramEntry& entry) {
    // Tested first, so an entry that also answers true to isBooked() still shows as a rule
    // booking.
    if (entry.bookedByRule != 0)
        return u"R "_s;
    if (entry.isBooked())
        return u"* "_s;
    return u"  "_s;
}

QString RowFormat::markedText(const ProgramEntry& entry) {
    return mark(entry) + text(entry);
}

} // namespace qarlin::cli
