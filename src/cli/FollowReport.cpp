/*
 * Reports how single bookings fared when their week was replaced, as lines for people or as
 * members of a JSON object. Both forms read the same outcome, with its moved and its lost
 * bookings, and change nothing in it.
 */
#include "cli/FollowReport.h"

#include "cli/CliText.h"
#include "core/booking/BookedProgram.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace qarlin::cli {

namespace {

// "CCTV-1 周一 19:45"
QString placeText(const HeldBooking& booking) {
    return booking.place.channel + u' ' + bookedDayName(booking.place.dayIndex) + u' ' + booking.place.time;
}

QJsonObject placeJson(const HeldBooking& booking) {
    // dayIndex counts from 0 for Monday, the document from 1, so a Sunday booking with index 6 is
    // written as 7.
    return QJsonObject{{u"channel"_s, booking.place.channel},
                       {u"day"_s, booking.place.dayIndex + 1},
                       {u"time"_s, booking.place.time},
                       {u"title"_s, booking.title}};
}

} // namespace

void FollowReport::print(const Console& console, const BookingFollower::Outcome& outcome) {
    for (const BookingFollower::Move& move : outcome.moved)
        console.line(CliText::tr("the booking %1 %2 followed its programme to %3")
                         .arg(placeText(move.from), move.from.title, move.toTime));
    if (outcome.lost.empty())
        return;
    // The size is passed as the count for %n, which also lets a translation choose its plural
    // form.
    console.line(CliText::tr("%n booking(s) whose programme the new listings no longer hold, kept as they were:",
                             nullptr, static_cast<int>(outcome.lost.size())));
    for (const HeldBooking& booking : outcome.lost)
        console.line(u"  "_s + placeText(booking) + u' ' + booking.title);
}

void FollowReport::addTo(QJsonObject& document, const BookingFollower::Outcome& outcome) {
    QJsonArray followed;
    for (const BookingFollower::Move& move : outcome.moved) {
        // The object describes the booking before the move: "time" is the old time and "to" the
        // new one.
        QJsonObject object = placeJson(move.from);
        object.insert(u"to"_s, move.toTime);
        followed.append(object);
    }
    QJsonArray lost;
    for (const HeldBooking& booking : outcome.lost)
        lost.append(placeJson(booking));
    // Both arrays are inserted even when empty, so a reader finds the two keys in each document.
    document.insert(u"followed"_s, followed);
    document.insert(u"lost"_s, lost);
}

} // namespace qarlin::cli
