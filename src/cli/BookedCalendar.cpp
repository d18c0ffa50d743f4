/*
 * Turns the booked list into iCalendar text and hands it to the output writer. runCalendarExport
 * first settles whether the calendar form was asked for at all, then loads bookings and listings
 * and makes one event from each booked row. A booked row carries only its channel label and start
 * second, so its end and its category are both looked up again in that channel's listing.
 */
#include "cli/BookedCalendar.h"

#include "cli/CliText.h"
#include "cli/ExitCode.h"
#include "cli/OutputFile.h"
#include "cli/Session.h"
#include "core/booking/BookingRule.h"
#include "core/booking/ICalendarWriter.h"
#include "core/xmltv/ListingStops.h"

using namespace Qt::StringLiterals;

namespace qarlin::cli {

namespace {

const QString icalOption = u"ical"_s;
// A programme whose end the listings do not give lasts this long in the calendar.
constexpr std::int64_t defaultLength = 30 * 60;

// The start second is what identifies a row here: the first match in day order wins, and nullptr
// means the listing holds no such row.
const ProgramEntry* entryAt(const Channel& channel, std::int64_t start) {
    for (const DayList& day : channel.days)
        for (const DayRow& entry : day)
            if (entry->start == start)
                return entry.get();
    return nullptr;
}

// "预订" for a user booking; the name of the first switched-on rule that books the row else.
QString categoryOf(Session& session, const BookedProgram& row, const Channel* channel) {
    const QString booking = QString::fromUtf8(ICalendarWriter::bookingCategory);
    if (row.bookedByRule == 0 || channel == nullptr)
        return booking;
    const ProgramEntry* entry = entryAt(*channel, row.start);
    for (const BookingRule& rule : session.pages().rules())
        if (entry != nullptr && rule.use != 0 && !rule.program.isEmpty() && matchRule(rule, *entry, *channel))
            return rule.name;
    // Reached when no switched-on rule matches the row, or when the channel's listing has no row
    // at that start.
    return booking;
}

} // namespace

std::optional<int> runCalendarExport(Session& session, const CommandLine& commandLine) {
    if (!commandLine.isSet(icalOption)) {
        if (!commandLine.isSet(outputFileOptionName))
            return std::nullopt;
        session.console().error(CliText::tr("-o goes with --ical."));
        return exitUsage;
    }
    session.loadBookingsAndListings();
    std::vector<CalendarEvent> events;
    for (const BookedProgram& row : session.bookedList().snapshot()) {
        const Channel* channel = session.catalog().findChannel(row.channelLabel);
        const std::optional<std::int64_t> stop =
            channel == nullptr ? std::nullopt : ListingStops::stopOf(*channel, row.start);
        // A row whose channel is not in the catalog still becomes an event. Without a known stop,
        // a start of 1000 gives an end of 1000 + 1800 = 2800.
        events.push_back({row.channelLabel, row.title, categoryOf(session, row, channel), row.start,
                          stop.value_or(row.start + defaultLength)});
    }
    const QByteArray calendar =
        ICalendarWriter::write(events, session.clock().nowSecs(), session.settings().reminderLeadMinutes());
    return writeOutput(session.console(), commandLine.value(outputFileOptionName), calendar, session.dataFolder())
               ? exitOk
               : exitFailed;
}

QList<QCommandLineOption> calendarOptions() {
    return {QCommandLineOption(icalOption, CliText::tr("Write the booked programmes as iCalendar (RFC 5545).")),
            outputFileOption()};
}

} // namespace qarlin::cli
