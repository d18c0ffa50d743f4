/*
 * Runs five commands that print the week keys, one parsed listing file, the channel catalog, a
 * channel's rows and what is on the air. A factory at the end of the code ties each run function
 * to its name, options and help text; the run function gets the Session and the CommandLine and
 * returns the exit status. Output follows console().json(): either text lines as the rows are
 * walked, or one JSON document built first and printed at the end. Where a command needs the store
 * of another week, it makes a second ScheduleStore on the same data folder with a FixedClock set
 * in that week.
 */
#include "cli/ScheduleCommands.h"

#include "cli/ChannelLookup.h"
#include "cli/CliText.h"
#include "cli/DayWord.h"
#include "cli/ExitCode.h"
#include "cli/RowFormat.h"
#include "cli/Session.h"
#include "cli/WeekListings.h"
#include "core/booking/BookedProgram.h"
#include "core/platform/Clock.h"
#include "core/schedule/ListingLoader.h"
#include "core/schedule/OnAir.h"
#include "core/schedule/WeekModel.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace qarlin::cli {

namespace {

const QString dateOption = u"date"_s;
// This name is used in two ways: `parse` declares it with a KEY value, while `listings` declares
// it as a plain switch for all seven days.
const QString weekOption = u"week"_s;
const QString weekKeyOption = u"week-key"_s;
const QString dayOption = u"day"_s;
const QString favouritesOption = u"favourites"_s;

// The cast matters where std::int64_t is long: qint64 is long long, the type QJsonValue has a
// constructor for, and a long would be ambiguous between its number constructors.
QJsonObject weekJson(const QString& key, std::int64_t base) {
    return QJsonObject{{u"key"_s, key}, {u"base"_s, static_cast<qint64>(base)}};
}

// No listings are loaded here: the keys and bases come from asking a store what its current and
// next weeks are on the chosen date.
int runWeek(Session& session, const CommandLine& commandLine) {
    const QTimeZone zone = session.clock().timeZone();
    // Today is worked out in the session's zone, which near midnight can be another date, and so
    // another week, than in the system's zone.
    QDate date = QDateTime::fromMSecsSinceEpoch(session.clock().nowMs(), zone).date();
    if (commandLine.isSet(dateOption)) {
        date = QDate::fromString(commandLine.value(dateOption), u"yyyy-MM-dd"_s);
        // A date that does not exist, such as 2011-02-30, also comes back invalid and ends here as
        // a usage error.
        if (!date.isValid()) {
            session.console().error(
                CliText::tr("--date wants a date as YYYY-MM-DD, not \"%1\".").arg(commandLine.value(dateOption)));
            return exitUsage;
        }
    }
    // The store as it would be on `date` in the session's zone.
    const FixedClock thatDay(zone, QDateTime(date, QTime(12, 0), zone).toMSecsSinceEpoch());
    // The clock above stands at noon because daylight-saving changes happen at night: midnight
    // itself can be missing on such a day, noon is not.
    const ScheduleStore store(session.dataFolder(), thatDay);
    if (session.console().json()) {
        session.console().document(QJsonObject{
            {u"current"_s, weekJson(store.currentWeekKey(), store.currentWeekBase())},
            {u"next"_s, weekJson(store.nextWeekKey(), store.nextWeekBase())},
            {u"zone"_s, QString::fromUtf8(zone.id())},
        });
    } else {
        // The base is turned into a string because the arg() overload that fills several places at
        // once takes strings only.
        session.console().line(CliText::tr("current week %1, base %2")
                                   .arg(store.currentWeekKey(), QString::number(store.currentWeekBase())));
        session.console().line(
            CliText::tr("next week    %1, base %2").arg(store.nextWeekKey(), QString::number(store.nextWeekBase())));
        session.console().line(CliText::tr("time zone    %1").arg(QString::fromUtf8(zone.id())));
    }
    return exitOk;
}

// Reads one file into a local Channel, so the session's catalog and its rows stay as they are.
// Taking argument 0 unchecked relies on the minArguments of 1 in parseCommand().
int runParse(Session& session, const CommandLine& commandLine) {
    const QString path = commandLine.arguments().at(0);
    const QString key = commandLine.value(weekOption);
    // There is no default week: the loader below needs a week base to give the rows their starts,
    // and the file's path is not used to find one.
    if (!commandLine.isSet(weekOption)) {
        session.console().error(CliText::tr("parse needs the week of the file: qarlin-cli parse FILE --week KEY."));
        return exitUsage;
    }
    const QDate monday = WeekListings::mondayOfKey(key);
    if (!monday.isValid()) {
        session.console().error(
            CliText::tr("--week wants the week key of a Monday such as 2011-4-11, not \"%1\".").arg(key));
        return exitUsage;
    }
    // Checked before loading because nothing looks at the loader's result below; without this a
    // mistyped path would go on to the printing step. It is a failure rather than a usage error,
    // since the command line itself was well formed.
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable()) {
        session.console().error(CliText::tr("cannot read the listing file \"%1\".").arg(path));
        return exitFailed;
    }
    const QTimeZone zone = session.clock().timeZone();
    // With the clock at noon of the asked Monday, the store's "current" week is the file's week,
    // so currentWeekBase() below is the base that belongs to KEY, whatever the real date is.
    const FixedClock onMonday(zone, QDateTime(monday, QTime(12, 0), zone).toMSecsSinceEpoch());
    const ScheduleStore store(session.dataFolder(), onMonday);
    Channel channel;
    ListingLoader(store, zone).loadChannel(channel, path, store.currentWeekBase());

    QJsonArray rows;
    // Days run from 0 (Monday) to 6, and the rows keep the order the loader gave them.
    // RowFormat::row gets this zero-based index, though the JSON it makes counts days from 1.
    for (int day = 0; day < daysPerWeek; ++day)
        for (const auto& entry : channel.days[static_cast<std::size_t>(day)]) {
            if (session.console().json())
                rows.append(RowFormat::row(*entry, day));
            else
                session.console().line(bookedDayName(day) + u"  "_s + RowFormat::text(*entry));
        }
    // The array is printed even when the file gave no rows, so a reading program gets a valid
    // empty document instead of no output.
    if (session.console().json())
        session.console().document(rows);
    return exitOk;
}

// Needs only the catalog, which the Session fills when it is made, so it works with no listings
// installed.
int runChannels(Session& session, const CommandLine&) {
    QJsonArray groups;
    for (const ChannelGroup& group : session.catalog().groups()) {
        QJsonArray channels;
        if (!session.console().json())
            session.console().line(group.name);
        for (const Channel& channel : group.channels) {
            if (session.console().json())
                channels.append(QJsonObject{{u"name"_s, channel.displayName}, {u"file"_s, channel.fileName}});
            else
                session.console().line(u"  "_s + channel.displayName);
        }
        // In text mode this adds a group with an empty channel array, which is then dropped
        // unprinted; only the JSON branch below reads `groups`.
        groups.append(QJsonObject{{u"group"_s, group.name}, {u"channels"_s, channels}});
    }
    if (session.console().json())
        session.console().document(groups);
    return exitOk;
}

// What `listings` was asked to show: a day (or the whole week) of a week.
struct ListingsRequest {
    // Empty when --day was not given; runListings then picks the day from the week that was
    // loaded.
    std::optional<DayWord> day;
    bool wholeWeek = false;
    QDate monday; // invalid: the week the desktop program shows
};

// The request from --day, --week and --week-key; exitOk, or the usage error's status after
// saying why.
int readListingsRequest(Session& session, const CommandLine& commandLine, const WeekListings& week,
                        ListingsRequest& request) {
    // Both options choose the days to print, so together they would contradict each other.
    // --week-key chooses the week instead and goes with either.
    if (commandLine.isSet(dayOption) && commandLine.isSet(weekOption)) {
        session.console().error(CliText::tr("give either --day or --week, not both."));
        return exitUsage;
    }
    request.wholeWeek = commandLine.isSet(weekOption);
    if (commandLine.isSet(weekKeyOption)) {
        // A text that is no key of a Monday gives an invalid date. It has to be refused here,
        // because further on an invalid `monday` means that no week was asked for.
        request.monday = WeekListings::mondayOfKey(commandLine.value(weekKeyOption));
        if (!request.monday.isValid()) {
            session.console().error(CliText::tr("--week-key wants the week key of a Monday such as 2011-4-11, not "
                                                "\"%1\".")
                                        .arg(commandLine.value(weekKeyOption)));
            return exitUsage;
        }
    }
    if (!commandLine.isSet(dayOption))
        return exitOk;
    // Relative words such as "tomorrow" are resolved against week.today().
    request.day = DayWord::parse(commandLine.value(dayOption), week.today());
    if (!request.day) {
        session.console().error(DayWord::notADay(u"--day"_s, commandLine.value(dayOption)));
        return exitUsage;
    }
    // A day that carries a date also fixes the week, so it must agree with --week-key. 2011-04-13
    // is a Wednesday whose Monday is 2011-4-11: with --week-key 2011-4-11 it passes, with
    // 2011-4-18 it is refused.
    if (request.day->date.isValid()) {
        const QDate monday = WeekListings::mondayOf(request.day->date);
        if (request.monday.isValid() && request.monday != monday) {
            session.console().error(
                CliText::tr("the date %1 does not lie in the week %2.")
                    .arg(request.day->date.toString(u"yyyy-MM-dd"_s), commandLine.value(weekKeyOption)));
            return exitUsage;
        }
        // Without --week-key, the date alone decides which week runListings loads.
        request.monday = monday;
    }
    return exitOk;
}

// Prints the days firstDay to lastDay, both included and both from 0 to 6; equal values print one
// day. A day without rows still gets its heading in text, but leaves no trace in the JSON array.
void printListings(Session& session, const Channel& channel, const WeekListings& week, int firstDay, int lastDay) {
    QJsonArray rows;
    for (int day = firstDay; day <= lastDay; ++day) {
        const DayList& list = channel.days[static_cast<std::size_t>(day)];
        if (!session.console().json()) {
            if (day != firstDay)
                session.console().line(QString());
            // The heading's date is counted from the Monday of the loaded week: with Monday
            // 2011-4-11, day 2 is headed 2011-4-13. The week must therefore be loaded before this
            // is called.
            session.console().line(channel.displayName + u"  "_s + bookedDayName(day) + u"  "_s +
                                   week.monday().addDays(day).toString(u"yyyy-M-d"_s));
        }
        for (const auto& entry : list) {
            if (session.console().json())
                rows.append(RowFormat::bookedRow(*entry, day));
            else
                session.console().line(RowFormat::markedText(*entry));
        }
    }
    if (session.console().json())
        session.console().document(rows);
}

// The channel is looked up first, then the options are checked, and only then is the week loaded,
// so a mistyped name or option is reported without reading any listings.
int runListings(Session& session, const CommandLine& commandLine) {
    // The lookup object is kept in a variable because the message for an unknown channel is asked
    // of the same object that did the search.
    ChannelLookup lookup(session.catalog());
    Channel* channel = lookup.find(commandLine.arguments().at(0));
    if (channel == nullptr) {
        session.console().error(lookup.unknownChannelMessage(commandLine.arguments().at(0)));
        return exitFailed;
    }
    WeekListings week(session);
    ListingsRequest request;
    if (const int status = readListingsRequest(session, commandLine, week, request); status != exitOk)
        return status;
    // An invalid `monday` leaves the choice of the week to load(). Nothing is printed here when it
    // fails.
    if (!week.load(request.monday))
        return exitFailed;
    // Sent as a note, which goes to stderr, so that rows or JSON piped from stdout are not mixed
    // with it.
    session.console().note(week.description());
    // An empty week is no failure: the note explains the missing rows, and the command still ends
    // with exitOk.
    if (!hasTimedRows(*channel))
        session.console().note(
            CliText::tr("%1 has no programme in this week (暂无节目信息): its listing file holds none.")
                .arg(channel->displayName));

    // Without a day: today's tab of this week, Monday of another.
    int firstDay = 0;
    if (request.day)
        firstDay = request.day->dayIndex;
    else if (week.isBookingsWeek())
        firstDay = WeekModel::dayIndex(session.defaultDayTab());
    // --week overrides firstDay and prints 0 to 6; otherwise the same day is passed as both ends.
    printListings(session, *channel, week, request.wholeWeek ? 0 : firstDay,
                  request.wholeWeek ? daysPerWeek - 1 : firstDay);
    return exitOk;
}

// One channel with a programme running now. runNow adds a channel only when rows.current is set,
// and both printers read it unchecked; rows.next may be empty. The pointers lead into the
// session's loaded listings, so those must not be reloaded while these are in use.
struct ChannelOnAir {
    const Channel* channel;
    OnAir rows;
};

void printNowJson(Session& session, const std::vector<ChannelOnAir>& rows) {
    const QTimeZone zone = session.clock().timeZone();
    QJsonArray array;
    for (const ChannelOnAir& row : rows) {
        QJsonObject object =
            RowFormat::timedRow(row.channel->displayName, *row.rows.current.entry, row.rows.current.dayIndex, zone);
        // "next" is present in every object, as null when no later row was found, so a reader need
        // not test for the key.
        object.insert(u"next"_s, !row.rows.next
                                     ? QJsonValue(QJsonValue::Null)
                                     : QJsonValue(RowFormat::timedRow(row.channel->displayName, *row.rows.next.entry,
                                                                      row.rows.next.dayIndex, zone)));
        array.append(object);
    }
    session.console().document(array);
}

void printNowText(Session& session, const std::vector<ChannelOnAir>& rows) {
    // todayTab() numbers the desktop program's tabs, so it is converted to the Monday-based index
    // that the rows carry.
    const int today = WeekModel::dayIndex(WeekModel(session.clock()).todayTab());
    // A row of another day than today carries its day: "周一 23:30".
    const auto dated = [today](const ChannelRow& row) -> QString {
        return (row.dayIndex != today ? bookedDayName(row.dayIndex) + u' ' : QString()) + RowFormat::text(*row.entry);
    };
    // A first pass finds the widest channel and the widest current row; the second can then pad
    // each line to them. Widths come from Console::displayWidth, not from the string length, since
    // names and titles may be Chinese.
    int channelWidth = 0;
    int currentWidth = 0;
    for (const ChannelOnAir& row : rows) {
        channelWidth = std::max(channelWidth, Console::displayWidth(row.channel->displayName));
        currentWidth = std::max(currentWidth, Console::displayWidth(dated(row.rows.current)));
    }
    for (const ChannelOnAir& row : rows) {
        // The 2 is the gap between columns: if the widest name takes 8 columns, each name is
        // padded to 10.
        QString line = Console::padded(row.channel->displayName, channelWidth + 2);
        // With nothing to follow, the current row is left unpadded, which avoids trailing blanks.
        if (!row.rows.next)
            line += dated(row.rows.current);
        else
            line += Console::padded(dated(row.rows.current), currentWidth + 2) +
                    CliText::tr("next: %1").arg(dated(row.rows.next));
        session.console().line(line);
    }
}

int runNow(Session& session, const CommandLine& commandLine) {
    session.loadListings();
    if (session.listingsEmpty()) {
        session.console().error(session.noListingsSentence());
        return exitFailed;
    }
    // Read once, so that all channels are compared with the same moment even when the clock runs.
    const std::int64_t now = session.clock().nowSecs();
    const bool favourites = commandLine.isSet(favouritesOption);
    // Reported as its own error, because an empty channel list would otherwise print nothing and
    // look like a time without programmes.
    if (favourites && !session.channels().hasFavourites()) {
        session.console().error(CliText::tr("no channel is a favourite yet (qarlin-cli favourites add CHANNEL)."));
        return exitFailed;
    }
    std::vector<ChannelOnAir> rows;
    for (const Channel* channel : session.channels().channels(favourites)) {
        const OnAir found = OnAir::at(*channel, now);
        // A channel in a gap between programmes is left out, even if a later row exists. If that
        // holds for all of them, the output is empty and the status still exitOk.
        if (found.current)
            rows.push_back({channel, found});
    }
    if (session.console().json())
        printNowJson(session, rows);
    else
        printNowText(session, rows);
    return exitOk;
}

} // namespace

Command weekCommand() {
    return Command{
        .name = u"week"_s,
        .synopsis = u"week [--date YYYY-MM-DD]"_s,
        .summary = CliText::tr("The current and next week keys and bases for a date (default: today)."),
        .options = {QCommandLineOption(dateOption, CliText::tr("Any date of the week, YYYY-MM-DD."), u"YYYY-MM-DD"_s)},
        .run = runWeek,
    };
}

Command parseCommand() {
    return Command{
        .name = u"parse"_s,
        .synopsis = u"parse FILE --week KEY"_s,
        .summary = CliText::tr("One listing file read against the week of KEY (its Monday, e.g. 2011-4-11)."),
        .options = {QCommandLineOption(weekOption, CliText::tr("The week key of the file's Monday."), u"KEY"_s)},
        .minArguments = 1,
        .maxArguments = 1,
        .run = runParse,
    };
}

Command channelsCommand() {
    return Command{
        .name = u"channels"_s,
        .synopsis = u"channels"_s,
        .summary = CliText::tr("The channel groups and their channels in catalog order."),
        .options = {},
        .run = runChannels,
    };
}

Command listingsCommand() {
    return Command{
        .name = u"listings"_s,
        .synopsis = u"listings CHANNEL [--day DAY | --week] [--week-key KEY]"_s,
        .summary = CliText::tr("A channel's rows for today (or a day, or the whole week) of the week shown, which "
                               "stderr names; \"*\" marks a booking, \"R\" a rule booking."),
        .options = {QCommandLineOption(dayOption,
                                       CliText::tr("1-7, 一-日, 周一-周日, mon-sun, today, tomorrow, or a date "
                                                   "YYYY-MM-DD (which picks its week)."),
                                       u"DAY"_s),
                    QCommandLineOption(weekOption, CliText::tr("All seven days.")),
                    QCommandLineOption(weekKeyOption,
                                       CliText::tr("An installed week by the key of its Monday, e.g. 2011-4-11 "
                                                   "(default: the current week, else the next)."),
                                       u"KEY"_s)},
        .minArguments = 1,
        .maxArguments = 1,
        .run = runListings,
    };
}

Command nowCommand() {
    return Command{
        .name = u"now"_s,
        .synopsis = u"now [--favourites]"_s,
        .summary = CliText::tr("For every channel, the programme on the air and the next one."),
        .options = {QCommandLineOption(favouritesOption, CliText::tr("Only the favourite channels."))},
        .run = runNow,
    };
}

} // namespace qarlin::cli
