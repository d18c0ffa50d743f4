#include "cli/BookingCommands.h"

#include "cli/ChannelLookup.h"
#include "cli/ExitCode.h"
#include "cli/RowFormat.h"
#include "cli/Session.h"
#include "core/booking/BookedProgram.h"
#include "core/schedule/WeekModel.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace qarlin::cli {

namespace {

const QString programOption = u"program"_s;
const QString fromOption = u"from"_s;
const QString toOption = u"to"_s;
const QString channelOption = u"channel"_s;
const QString offOption = u"off"_s;

// book and unbook: the row of a channel, a day (1–7) and a time text, as the preview page books
// it: only bookable rows, never a row a rule booked.
int changeBooking(Session& session, const CommandLine& commandLine, bool book) {
    const QStringList& arguments = commandLine.arguments();
    bool dayOk = false;
    const int dayTab = arguments.at(1).toInt(&dayOk);
    if (!dayOk || dayTab < 1 || dayTab > daysPerWeek) {
        session.console().error(u"the day is 1 (Monday) to 7 (Sunday), not \""_s + arguments.at(1) + u"\"."_s);
        return exitUsage;
    }
    const int day = WeekModel::dayIndex(dayTab);
    const QString& time = arguments.at(2);

    ChannelLookup lookup(session.catalog());
    Channel* channel = lookup.find(arguments.at(0));
    if (channel == nullptr) {
        session.console().error(lookup.unknownChannelMessage(arguments.at(0)));
        return exitFailed;
    }
    if (!session.lockForWriting())
        return exitFailed;
    session.loadMarkedListings();
    if (!session.requireReadableBookings())
        return exitFailed;
    const DayList& list = channel->days[static_cast<std::size_t>(day)];
    const auto found =
        std::find_if(list.begin(), list.end(), [&](const EntryPtr& entry) { return entry->timeText == time; });
    const QString where = channel->displayName + u' ' + RowFormat::dayName(day) + u' ' + time;
    if (found == list.end()) {
        session.console().error(channel->displayName + u" has no programme at "_s + time + u" on "_s +
                                RowFormat::dayName(day) + u" (" +
                                session.shownMonday().addDays(day).toString(u"yyyy-M-d"_s) + u")."_s);
        return exitFailed;
    }
    ProgramEntry& entry = **found;
    if (!entry.isBookable()) {
        session.console().error(where + u" is not a programme that can be booked."_s);
        return exitFailed;
    }
    if (entry.bookedByRule != 0) {
        session.console().error(where + u" " + entry.title +
                                u" is booked by a rule; change the rule (qarlin-cli rules) instead."_s);
        return exitFailed;
    }
    const bool wasBooked = entry.isBooked();
    const bool changed = wasBooked != book;
    if (changed) {
        entry.booked = book ? 1 : 0;
        session.pages().markBookingsChanged();
        if (!session.saveBookings())
            return exitFailed;
    }
    if (session.console().json()) {
        QJsonObject row = RowFormat::bookedRow(entry, day);
        row.insert(u"channel"_s, channel->displayName);
        row.insert(u"changed"_s, changed);
        session.console().document(row);
    } else {
        const QString what = where + u' ' + entry.title;
        if (!changed)
            session.console().line(what + (book ? u" was booked already."_s : u" was not booked."_s));
        else
            session.console().line((book ? u"booked "_s : u"cancelled "_s) + what);
    }
    return exitOk;
}

int runBook(Session& session, const CommandLine& commandLine) {
    return changeBooking(session, commandLine, true);
}

int runUnbook(Session& session, const CommandLine& commandLine) {
    return changeBooking(session, commandLine, false);
}

QJsonObject ruleJson(const BookingRule& rule) {
    return QJsonObject{{u"name"_s, rule.name}, {u"program"_s, rule.program}, {u"from"_s, rule.from},
                       {u"to"_s, rule.to},     {u"channel"_s, rule.channel}, {u"use"_s, rule.use != 0}};
}

QString ruleText(const BookingRule& rule) {
    const QString window = rule.from == rule.to ? u"all day"_s : rule.from + u'-' + rule.to;
    const QString channel = rule.channel.isEmpty() ? u"every channel"_s : rule.channel;
    return QString(rule.use != 0 ? u"[x] "_s : u"[ ] "_s) + rule.name + u": \""_s + rule.program + u"\", "_s + window +
           u", "_s + channel;
}

void printRules(Session& session) {
    const RuleList& rules = session.pages().rules();
    if (session.console().json()) {
        QJsonArray array;
        for (const BookingRule& rule : rules)
            array.append(ruleJson(rule));
        session.console().document(array);
        return;
    }
    for (const BookingRule& rule : rules)
        session.console().line(ruleText(rule));
}

bool validClock(const QString& text) {
    static const QRegularExpression pattern(u"^([01][0-9]|2[0-3]):[0-5][0-9]$"_s);
    return pattern.match(text).hasMatch();
}

// The index of the one rule called `name`; -1 after saying why there is none.
int findRule(Session& session, const QString& name) {
    const RuleList& rules = session.pages().rules();
    int found = -1;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        if (rules[i].name != name)
            continue;
        if (found >= 0) {
            session.console().error(u"several rules are called \""_s + name +
                                    u"\"; rename them in the desktop program first."_s);
            return -1;
        }
        found = static_cast<int>(i);
    }
    if (found < 0) {
        QStringList names;
        for (const BookingRule& rule : rules)
            names.append(rule.name);
        session.console().error(u"there is no rule \""_s + name + u"\"; the rules are: "_s +
                                (names.isEmpty() ? u"(none)"_s : names.join(u", "_s)) + u'.');
    }
    return found;
}

int runRules(Session& session, const CommandLine& commandLine) {
    const QStringList& arguments = commandLine.arguments();
    const QString action = arguments.value(0);
    const bool adding = action == u"add";
    for (const QString& option : {programOption, fromOption, toOption, channelOption, offOption})
        if (!adding && commandLine.isSet(option)) {
            session.console().error(u"--"_s + option + u" belongs to \"rules add\"."_s);
            return exitUsage;
        }
    if (action.isEmpty()) {
        session.loadMarkedListings();
        printRules(session);
        return exitOk;
    }
    const QStringList actions{u"add"_s, u"remove"_s, u"enable"_s, u"disable"_s};
    if (!actions.contains(action)) {
        session.console().error(u"rules takes add, remove, enable or disable, not \""_s + action + u"\"."_s);
        return exitUsage;
    }
    if (arguments.size() != 2 || arguments.at(1).isEmpty()) {
        session.console().error(u"rules "_s + action + u" needs the rule's name: qarlin-cli rules "_s + action +
                                u" NAME"_s + (adding ? u" --program TEXT"_s : QString()) + u'.');
        return exitUsage;
    }
    const QString& name = arguments.at(1);

    BookingRule rule;
    if (adding) {
        const QString program = commandLine.value(programOption).trimmed();
        if (program.isEmpty()) {
            session.console().error(u"rules add needs --program with a piece of the title to look for."_s);
            return exitUsage;
        }
        if (commandLine.isSet(fromOption) != commandLine.isSet(toOption)) {
            session.console().error(u"give both --from and --to, or neither (the whole day)."_s);
            return exitUsage;
        }
        const QString from = commandLine.isSet(fromOption) ? commandLine.value(fromOption) : u"00:00"_s;
        const QString to = commandLine.isSet(toOption) ? commandLine.value(toOption) : u"23:59"_s;
        if (!validClock(from) || !validClock(to)) {
            session.console().error(u"--from and --to are times of day as HH:MM (00:00 to 23:59)."_s);
            return exitUsage;
        }
        rule.name = name;
        rule.use = commandLine.isSet(offOption) ? 0 : 1;
        if (commandLine.isSet(channelOption)) {
            ChannelLookup lookup(session.catalog());
            const Channel* channel = lookup.find(commandLine.value(channelOption));
            if (channel == nullptr) {
                session.console().error(lookup.unknownChannelMessage(commandLine.value(channelOption)));
                return exitFailed;
            }
            storeRuleFields(rule, program, from, to, channel->displayName);
        } else {
            storeRuleFields(rule, program, from, to, QString());
        }
    }

    if (!session.lockForWriting())
        return exitFailed;
    session.loadMarkedListings();
    if (!session.requireReadableBookings())
        return exitFailed;
    PlainBookingPages& pages = session.pages();
    if (adding) {
        for (const BookingRule& existing : pages.rules())
            if (existing.name.compare(name, Qt::CaseInsensitive) == 0) {
                session.console().error(u"there is a rule called \""_s + existing.name + u"\" already."_s);
                return exitFailed;
            }
        pages.addRule(rule);
    } else {
        const int index = findRule(session, name);
        if (index < 0)
            return exitFailed;
        if (action == u"remove")
            pages.removeRule(index);
        else
            pages.setRuleUse(index, action == u"enable");
    }
    if (!session.saveBookings())
        return exitFailed;
    if (adding && rule.from > rule.to)
        session.console().note(u"qarlin-cli: note: the window "_s + rule.from + u'-' + rule.to +
                               u" books nothing, since a window does not run past midnight."_s);
    printRules(session);
    return exitOk;
}

int runBooked(Session& session, const CommandLine&) {
    session.loadBookingsAndListings();
    const std::vector<BookedProgram> rows = session.bookedList().snapshot();
    const int count = session.bookedList().count();
    if (session.console().json()) {
        QJsonArray array;
        for (const BookedProgram& row : rows)
            array.append(QJsonObject{{u"channel"_s, row.channelLabel},
                                     {u"time"_s, row.timeText},
                                     {u"title"_s, row.title},
                                     {u"start"_s, static_cast<qint64>(row.start)},
                                     {u"rule"_s, row.bookedByRule != 0}});
        session.console().document(QJsonObject{{u"count"_s, count}, {u"rows"_s, array}});
        return exitOk;
    }
    int width = 0;
    for (const BookedProgram& row : rows)
        width = std::max(width, Console::displayWidth(row.channelLabel));
    for (const BookedProgram& row : rows)
        session.console().line((row.bookedByRule != 0 ? u"R "_s : u"* "_s) +
                               Console::padded(row.channelLabel, width + 2) + Console::padded(row.timeText, 16) + u' ' +
                               row.title);
    session.console().line(BookedList::countText(count));
    return exitOk;
}

} // namespace

std::vector<Command> bookingCommands() {
    std::vector<Command> commands;
    commands.push_back(Command{
        u"book"_s,
        u"book CHANNEL DAY TIME"_s,
        u"Book the row of that day (1 = Monday … 7 = Sunday) and time text; saved to tv.qdx."_s,
        {},
        3,
        3,
        false,
        runBook,
    });
    commands.push_back(Command{
        u"unbook"_s,
        u"unbook CHANNEL DAY TIME"_s,
        u"Cancel your booking of that row; saved to tv.qdx."_s,
        {},
        3,
        3,
        false,
        runUnbook,
    });
    commands.push_back(Command{
        u"rules"_s,
        u"rules [add NAME --program TEXT [--from HH:MM --to HH:MM] [--channel NAME] [--off] | remove NAME | "
        u"enable NAME | disable NAME]"_s,
        u"The booking rules; changes are saved to tv.qdx."_s,
        {QCommandLineOption(programOption, u"A piece of the titles to book."_s, u"TEXT"_s),
         QCommandLineOption(fromOption, u"Start of the daily window (with --to)."_s, u"HH:MM"_s),
         QCommandLineOption(toOption, u"End of the daily window, inclusive."_s, u"HH:MM"_s),
         QCommandLineOption(channelOption, u"Only this channel."_s, u"NAME"_s),
         QCommandLineOption(offOption, u"Add the rule switched off."_s)},
        0,
        2,
        false,
        runRules,
    });
    commands.push_back(Command{
        u"booked"_s,
        u"booked"_s,
        u"Every booked programme from now on, rule bookings first, with the count."_s,
        {},
        0,
        0,
        false,
        runBooked,
    });
    return commands;
}

} // namespace qarlin::cli
