#include "cli/RowFormat.h"

using namespace Qt::StringLiterals;

namespace qarlin::cli {

QString RowFormat::dayName(int dayIndex) {
    static const char16_t* const names[daysPerWeek] = {u"周一", u"周二", u"周三", u"周四", u"周五", u"周六", u"周日"};
    return dayIndex >= 0 && dayIndex < daysPerWeek ? QString::fromUtf16(names[dayIndex]) : QString();
}

QJsonObject RowFormat::row(const ProgramEntry& entry, int dayIndex) {
    return QJsonObject{
        {u"day"_s, dayIndex},
        {u"time"_s, entry.timeText},
        {u"title"_s, entry.title},
        {u"start"_s, static_cast<qint64>(entry.start)},
        {u"bookable"_s, entry.isBookable()},
    };
}

QJsonObject RowFormat::bookedRow(const ProgramEntry& entry, int dayIndex) {
    QJsonObject object = row(entry, dayIndex);
    object.insert(u"booked"_s, entry.isBooked());
    object.insert(u"rule"_s, entry.bookedByRule != 0);
    return object;
}

QString RowFormat::text(const ProgramEntry& entry) {
    return entry.timeText.leftJustified(9) + u' ' + entry.title;
}

QString RowFormat::markedText(const ProgramEntry& entry) {
    QString mark = u"  "_s;
    if (entry.bookedByRule != 0)
        mark = u"R "_s;
    else if (entry.isBooked())
        mark = u"* "_s;
    return mark + text(entry);
}

} // namespace qarlin::cli
