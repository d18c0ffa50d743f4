/*
 * Finds one programme from a typed channel, day and time and prints it with its details, as text
 * or as one JSON document. runShow settles the day first, then the channel, then loads the week
 * that day lies in, and only then looks for the row, since the rows come with the week. It works
 * out the end and fetches the details once and hands both to printJson or printText. Between these
 * functions an end of 0 stands for "not known".
 */
#include "cli/ShowCommand.h"

#include "cli/ChannelLookup.h"
#include "cli/CliText.h"
#include "cli/DayWord.h"
#include "cli/ExitCode.h"
#include "cli/RowFinder.h"
#include "cli/RowFormat.h"
#include "cli/Session.h"
#include "cli/WeekListings.h"
#include "core/booking/BookedProgram.h"
#include "core/schedule/OnAir.h"
#include "core/schedule/WeekDetails.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace qarlin::cli {

namespace {

// The index of `entry` in its day list.
std::size_t indexOf(const DayList& day, const ProgramEntry* entry) {
    // Rows are matched by address, not by content, so `entry` must point into this very day list;
    // an equal copy would not be found.
    for (std::size_t i = 0; i < day.size(); ++i)
        if (day[i].get() == entry)
            return i;
    // Not found gives the size, one past the last valid index.
    return day.size();
}

// "20:03", or "周二 08:30:15" when the end falls on a later day than the start.
QString endText(std::int64_t start, std::int64_t end, const QTimeZone& zone) {
    const QDateTime local = QDateTime::fromSecsSinceEpoch(end, zone);
    // Seconds appear only when they are not zero: 20:03:00 gives "20:03", 08:30:15 stays whole.
    const QString time = local.time().toString(local.time().second() == 0 ? u"HH:mm"_s : u"HH:mm:ss"_s);
    // Both dates are taken in `zone`, because midnight there decides whether the day name is
    // needed: 23:50 to 00:20 gets one.
    if (local.date() == QDateTime::fromSecsSinceEpoch(start, zone).date())
        return time;
    // Qt counts weekdays from 1 (Monday), bookedDayName from 0, so a Tuesday goes in as 2 - 1 = 1.
    return bookedDayName(local.date().dayOfWeek() - 1) + u' ' + time;
}

// "0.0. (xmltv_ns)", or the value alone when no notation is named.
QString withSystem(const QString& value, const QString& system) {
    return system.isEmpty() ? value : value + u" ("_s + system + u')';
}

void printJson(Session& session, const Channel& channel, const ProgramEntry& entry, int day, std::int64_t end,
               const ProgramDetails& details) {
    const QTimeZone zone = session.clock().timeZone();
    QJsonObject object = RowFormat::timedRow(channel.displayName, entry, day, zone);
    // An unknown end is written as null, so the key is there either way and 0 is never taken for a
    // time.
    object.insert(u"stop"_s, end != 0 ? QJsonValue(static_cast<qint64>(end)) : QJsonValue());
    object.insert(u"stopIso"_s,
                  end != 0 ? QJsonValue(QDateTime::fromSecsSinceEpoch(end, zone).toString(Qt::ISODate)) : QJsonValue());
    // Tells whether the details carry a duration, not whether "stop" is filled: an end can be
    // worked out for a row whose details have none.
    object.insert(u"stopKnown"_s, details.duration.has_value());
    // From here on, what the guide lacks is still written, as an empty string or array, where
    // printText leaves the line out.
    object.insert(u"subTitle"_s, details.subTitle);
    object.insert(u"description"_s, details.description);
    object.insert(u"categories"_s, QJsonArray::fromStringList(details.categories));
    object.insert(u"episode"_s, details.episode);
    object.insert(u"episodeSystem"_s, details.episodeSystem);
    object.insert(u"rating"_s, details.rating);
    object.insert(u"ratingSystem"_s, details.ratingSystem);
    session.console().document(object);
}

// "CCTV-1 周三 19:58-20:03 前情提要", then the sub-title, the categories, episode and rating,
// and the description, each where the guide gives it.
void printText(Session& session, const Channel& channel, const ProgramEntry& entry, int day, std::int64_t end,
               const ProgramDetails& details) {
    const Console& console = session.console();
    QString heading = channel.displayName + u' ' + bookedDayName(day) + u' ' + entry.timeText;
    // A nonzero end implies a timed row, so endText has a real start date to compare with.
    if (end != 0)
        heading += u'-' + endText(entry.start, end, session.clock().timeZone());
    console.line(heading + u' ' + entry.title);
    if (!details.subTitle.isEmpty())
        console.line(details.subTitle);
    if (!details.categories.isEmpty())
        console.line(CliText::tr("category: %1").arg(details.categories.join(u", "_s)));
    if (!details.episode.isEmpty())
        console.line(CliText::tr("episode: %1").arg(withSystem(details.episode, details.episodeSystem)));
    if (!details.rating.isEmpty())
        console.line(CliText::tr("rating: %1").arg(withSystem(details.rating, details.ratingSystem)));
    if (!details.description.isEmpty())
        console.line(details.description);
}

int runShow(Session& session, const CommandLine& commandLine) {
    const QStringList& arguments = commandLine.arguments();
    WeekListings week(session);
    // The day is read before anything is looked up or loaded, so a mistyped one ends as a usage
    // error.
    const std::optional<DayWord> typedDay = DayWord::parse(arguments.at(1), week.today());
    if (!typedDay) {
        session.console().error(DayWord::notADay(u"DAY"_s, arguments.at(1)));
        return exitUsage;
    }
    ChannelLookup lookup(session.catalog());
    // The pointer is kept across the load below and its days are read afterwards, so loading has
    // to fill this same Channel object.
    const Channel* channel = lookup.find(arguments.at(0));
    if (channel == nullptr) {
        session.console().error(lookup.unknownChannelMessage(arguments.at(0)));
        return exitFailed;
    }
    // A typed date picks the week it lies in; a day word without a date passes a null QDate and
    // leaves the choice of week to load().
    if (!week.load(typedDay->date.isValid() ? WeekListings::mondayOf(typedDay->date) : QDate()))
        return exitFailed;
    session.console().note(week.description());
    const int day = typedDay->dayIndex;
    // Set by findOrExplain, and used as the exit code only when it returns no row.
    int status = exitOk;
    const ProgramEntry* entry = RowFinder::findOrExplain(session.console(), *channel, day, week.monday().addDays(day),
                                                         session.clock().timeZone(), arguments.at(2), status);
    if (entry == nullptr)
        return status;
    // The same channel and day that findOrExplain searched, as indexOf needs the list that owns
    // the row.
    const DayList& list = channel->days[static_cast<std::size_t>(day)];
    // 0 when the programme's end is not known (an untimed row, the week's last without a stop).
    const std::int64_t end =
        entry->start == 0 ? 0 : ChannelAirtimes(*channel).endOfRow(day, indexOf(list, entry)).value_or(0);
    // Stays empty when the channel has no details or they hold nothing for this row; the programme
    // is still shown.
    ProgramDetails details;
    if (channel->details)
        details = channel->details->find(*channel, day, *entry).value_or(ProgramDetails{});
    if (session.console().json())
        printJson(session, *channel, *entry, day, end, details);
    else
        printText(session, *channel, *entry, day, end, details);
    return exitOk;
}

} // namespace

// The minimum and maximum are both 3 because runShow reads arguments 0 to 2 without checking their
// count.
Command showCommand() {
    return Command{
        .name = u"show"_s,
        .synopsis = u"show CHANNEL DAY TIME"_s,
        .summary = CliText::tr("One programme with its details: when it ends, sub-title, categories, episode, rating "
                               "and description, where the guide gives them."),
        .options = {},
        .minArguments = 3,
        .maxArguments = 3,
        .run = runShow,
    };
}

} // namespace qarlin::cli
