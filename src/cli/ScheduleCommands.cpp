#include "cli/ScheduleCommands.h"

#include "cli/ChannelLookup.h"
#include "cli/ExitCode.h"
#include "cli/RowFormat.h"
#include "cli/Session.h"
#include "core/platform/Clock.h"
#include "core/schedule/ListingLoader.h"
#include "core/schedule/WeekModel.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace qarlin::cli {

namespace {

const QString dateOption = u"date"_s;
const QString weekOption = u"week"_s;
const QString dayOption = u"day"_s;

// The store as it would be on `date` in the session's zone.
QJsonObject weekJson(const QString& key, std::int64_t base) {
    return QJsonObject{{u"key"_s, key}, {u"base"_s, static_cast<qint64>(base)}};
}

int runWeek(Session& session, const CommandLine& commandLine) {
    const QTimeZone zone = session.clock().timeZone();
    QDate date = QDateTime::fromMSecsSinceEpoch(session.clock().nowMs(), zone).date();
    if (commandLine.isSet(dateOption)) {
        date = QDate::fromString(commandLine.value(dateOption), u"yyyy-MM-dd"_s);
        if (!date.isValid()) {
            session.console().error(u"--date wants a date as YYYY-MM-DD, not \""_s + commandLine.value(dateOption) +
                                    u"\"."_s);
            return exitUsage;
        }
    }
    const FixedClock thatDay(zone, QDateTime(date, QTime(12, 0), zone).toMSecsSinceEpoch());
    const ScheduleStore store(session.dataFolder(), thatDay);
    if (session.console().json()) {
        session.console().document(QJsonObject{
            {u"current"_s, weekJson(store.currentWeekKey(), store.currentWeekBase())},
            {u"next"_s, weekJson(store.nextWeekKey(), store.nextWeekBase())},
        });
    } else {
        session.console().line(u"current week "_s + store.currentWeekKey() + u", base "_s +
                               QString::number(store.currentWeekBase()));
        session.console().line(u"next week    "_s + store.nextWeekKey() + u", base "_s +
                               QString::number(store.nextWeekBase()));
    }
    return exitOk;
}

// A week key "Y-M-D" naming a Monday; an invalid date otherwise.
QDate mondayOfKey(const QString& key) {
    const QStringList parts = key.split(u'-');
    if (parts.size() != 3)
        return {};
    bool ok[3] = {false, false, false};
    const QDate date(parts.at(0).toInt(&ok[0]), parts.at(1).toInt(&ok[1]), parts.at(2).toInt(&ok[2]));
    if (!ok[0] || !ok[1] || !ok[2] || !date.isValid() || date.dayOfWeek() != Qt::Monday)
        return {};
    return date;
}

int runParse(Session& session, const CommandLine& commandLine) {
    const QString path = commandLine.arguments().at(0);
    const QString key = commandLine.value(weekOption);
    if (!commandLine.isSet(weekOption)) {
        session.console().error(u"parse needs the week of the file: qarlin-cli parse FILE --week KEY."_s);
        return exitUsage;
    }
    const QDate monday = mondayOfKey(key);
    if (!monday.isValid()) {
        session.console().error(u"--week wants the week key of a Monday such as 2011-4-11, not \""_s + key + u"\"."_s);
        return exitUsage;
    }
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable()) {
        session.console().error(u"cannot read the listing file \""_s + path + u"\"."_s);
        return exitFailed;
    }
    const QTimeZone zone = session.clock().timeZone();
    const FixedClock onMonday(zone, QDateTime(monday, QTime(12, 0), zone).toMSecsSinceEpoch());
    const ScheduleStore store(session.dataFolder(), onMonday);
    Channel channel;
    ListingLoader(store, zone).loadChannel(channel, path, store.currentWeekBase());

    QJsonArray rows;
    for (int day = 0; day < daysPerWeek; ++day)
        for (const EntryPtr& entry : channel.days[static_cast<std::size_t>(day)]) {
            if (session.console().json())
                rows.append(RowFormat::row(*entry, day));
            else
                session.console().line(RowFormat::dayName(day) + u"  "_s + RowFormat::text(*entry));
        }
    if (session.console().json())
        session.console().document(rows);
    return exitOk;
}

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
        groups.append(QJsonObject{{u"group"_s, group.name}, {u"channels"_s, channels}});
    }
    if (session.console().json())
        session.console().document(groups);
    return exitOk;
}

int runListings(Session& session, const CommandLine& commandLine) {
    ChannelLookup lookup(session.catalog());
    Channel* channel = lookup.find(commandLine.arguments().at(0));
    if (channel == nullptr) {
        session.console().error(lookup.unknownChannelMessage(commandLine.arguments().at(0)));
        return exitFailed;
    }
    if (commandLine.isSet(dayOption) && commandLine.isSet(weekOption)) {
        session.console().error(u"give either --day or --week, not both."_s);
        return exitUsage;
    }
    int firstDay = -1;
    if (commandLine.isSet(dayOption)) {
        bool ok = false;
        const int day = commandLine.value(dayOption).toInt(&ok);
        if (!ok || day < 1 || day > daysPerWeek) {
            session.console().error(u"--day wants 1 (Monday) to 7 (Sunday), not \""_s + commandLine.value(dayOption) +
                                    u"\"."_s);
            return exitUsage;
        }
        firstDay = WeekModel::dayIndex(day);
    }

    session.loadMarkedListings();
    if (firstDay < 0)
        firstDay = WeekModel::dayIndex(session.defaultDayTab());
    int lastDay = firstDay;
    if (commandLine.isSet(weekOption)) {
        firstDay = 0;
        lastDay = daysPerWeek - 1;
    }

    QJsonArray rows;
    for (int day = firstDay; day <= lastDay; ++day) {
        const DayList& list = channel->days[static_cast<std::size_t>(day)];
        if (!session.console().json()) {
            if (day != firstDay)
                session.console().line(QString());
            session.console().line(channel->displayName + u"  "_s + RowFormat::dayName(day) + u"  "_s +
                                   session.shownMonday().addDays(day).toString(u"yyyy-M-d"_s));
        }
        for (const EntryPtr& entry : list) {
            if (session.console().json())
                rows.append(RowFormat::bookedRow(*entry, day));
            else
                session.console().line(RowFormat::markedText(*entry));
        }
    }
    if (session.console().json())
        session.console().document(rows);
    if (session.listingsEmpty())
        session.console().note(session.noListingsHint());
    return exitOk;
}

// The timed row with the latest start at or before `now`; among equal starts the last in file
// order, the one the programme list would show at its top.
const ProgramEntry* onAir(const Channel& channel, std::int64_t now) {
    const ProgramEntry* found = nullptr;
    for (const DayList& day : channel.days)
        for (const EntryPtr& entry : day)
            if (entry->start != 0 && entry->start <= now && (found == nullptr || entry->start >= found->start))
                found = entry.get();
    return found;
}

int runNow(Session& session, const CommandLine&) {
    session.loadListings();
    const std::int64_t now = session.clock().nowSecs();
    struct Row {
        const Channel* channel;
        const ProgramEntry* entry;
    };
    std::vector<Row> rows;
    int width = 0;
    session.catalog().forEachChannel([&](const Channel& channel) {
        if (const ProgramEntry* entry = onAir(channel, now)) {
            rows.push_back({&channel, entry});
            width = std::max(width, Console::displayWidth(channel.displayName));
        }
    });
    if (session.console().json()) {
        QJsonArray array;
        for (const Row& row : rows)
            array.append(QJsonObject{{u"channel"_s, row.channel->displayName},
                                     {u"time"_s, row.entry->timeText},
                                     {u"title"_s, row.entry->title},
                                     {u"start"_s, static_cast<qint64>(row.entry->start)}});
        session.console().document(array);
    } else {
        for (const Row& row : rows)
            session.console().line(Console::padded(row.channel->displayName, width + 2) + RowFormat::text(*row.entry));
    }
    if (session.listingsEmpty())
        session.console().note(session.noListingsHint());
    return exitOk;
}

} // namespace

std::vector<Command> scheduleCommands() {
    std::vector<Command> commands;
    commands.push_back(Command{
        u"week"_s,
        u"week [--date YYYY-MM-DD]"_s,
        u"The current and next week keys and bases for a date (default: today)."_s,
        {QCommandLineOption(dateOption, u"Any date of the week, YYYY-MM-DD."_s, u"YYYY-MM-DD"_s)},
        0,
        0,
        false,
        runWeek,
    });
    commands.push_back(Command{
        u"parse"_s,
        u"parse FILE --week KEY"_s,
        u"One listing file read against the week of KEY (its Monday, e.g. 2011-4-11)."_s,
        {QCommandLineOption(weekOption, u"The week key of the file's Monday."_s, u"KEY"_s)},
        1,
        1,
        false,
        runParse,
    });
    commands.push_back(Command{
        u"channels"_s,
        u"channels"_s,
        u"The channel groups and their channels in catalog order."_s,
        {},
        0,
        0,
        false,
        runChannels,
    });
    commands.push_back(Command{
        u"listings"_s,
        u"listings CHANNEL [--day 1-7 | --week]"_s,
        u"A channel's rows for today (or a day, or the whole week); \"*\" marks a booking, \"R\" a rule booking."_s,
        {QCommandLineOption(dayOption, u"1 = Monday … 7 = Sunday."_s, u"1-7"_s),
         QCommandLineOption(weekOption, u"All seven days."_s)},
        1,
        1,
        false,
        runListings,
    });
    commands.push_back(Command{
        u"now"_s,
        u"now"_s,
        u"For every channel, the programme on the air."_s,
        {},
        0,
        0,
        false,
        runNow,
    });
    return commands;
}

} // namespace qarlin::cli
