/*
 * Carries out the book, unbook, rules and booked commands on the listings and bookings held by the
 * session. A command that changes something takes the write lock before it loads, checks that the
 * bookings could be read, alters a row or a rule in memory and then saves; what it prints comes
 * from the same memory, so it shows the state after the change. Helpers report a failure on the
 * console where they meet it and hand it up as nullptr, -1 or nullopt, with the exit status in a
 * reference parameter where the caller needs one.
 */
#include "cli/BookingCommands.h"

#include "cli/BookedCalendar.h"
#include "cli/ChannelLookup.h"
#include "cli/CliText.h"
#include "cli/DayWord.h"
#include "cli/ExitCode.h"
#include "cli/RowFinder.h"
#include "cli/RowFormat.h"
#include "cli/Session.h"
#include "cli/WeekListings.h"
#include "core/booking/BookedProgram.h"
#include "core/booking/BookingOverlaps.h"
#include "core/booking/BookingRule.h"
#include "core/schedule/OnAir.h"
#include "core/schedule/WeekModel.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace qarlin::cli {

namespace {

// The command definitions at the end and the code that reads the options share these names, so a
// renamed option changes in both places at once.
const QString programOption = u"program"_s;
const QString fromOption = u"from"_s;
const QString toOption = u"to"_s;
const QString channelOption = u"channel"_s;
const QString offOption = u"off"_s;

const QString forceOption = u"force"_s;

// A row of a channel's listing and the day it stands in.
struct ChannelOnDay {
    // Both pointers borrow from the session's catalog and own nothing, so a value must not outlive
    // the loaded listings it was taken from.
    const Channel* channel = nullptr;
    const ProgramEntry* entry = nullptr;
    int dayIndex = 0;
};

// The rows of one day that a typed time does not fit, as "19:00 新闻联播, 19:30 焦点访谈".
QString rowsText(const std::vector<const ProgramEntry*>& rows) {
    QStringList texts;
    for (const ProgramEntry* row : rows)
        texts.append(row->timeText + u' ' + row->title);
    return texts.join(u", "_s);
}

// The row a typed time means on one day of a channel; nullptr after saying why there is none,
// with `status` set to the exit status.
ProgramEntry* findRow(Session& session, const Channel& channel, int day, const QString& time, int& status) {
    // Day indexes count from Monday as 0: index 2 in the week of 2011-04-11 is 2011-04-13.
    const QDate date = session.shownMonday().addDays(day);
    const RowFinder::Result found =
        RowFinder(channel.days[static_cast<std::size_t>(day)], date, session.clock().timeZone()).find(time);
    const QString dayText = bookedDayName(day) + u" ("_s + date.toString(u"yyyy-M-d"_s) + u')';
    // Failure is the default, and only a malformed time changes it to exitUsage. It stays set when
    // a row is found too, so a caller must go by the returned pointer and read the status only
    // when that is nullptr.
    status = exitFailed;
    switch (found.outcome) {
    case RowFinder::Outcome::Found:
        return found.entry;
    case RowFinder::Outcome::NotATime:
        session.console().error(
            CliText::tr("the time is HH:MM or HH:MM:SS as the listings give it, not \"%1\".").arg(time));
        status = exitUsage;
        return nullptr;
    // A time without seconds can fit several rows, as 19:00 fits both 19:00:10 and 19:00:40. None
    // is picked for the user; the candidates are listed with their seconds instead.
    case RowFinder::Outcome::Ambiguous:
        session.console().error(CliText::tr("%1 has several programmes in the minute %2 on %3: %4; give the seconds.")
                                    .arg(channel.displayName, time, dayText, rowsText(found.rows)));
        return nullptr;
    case RowFinder::Outcome::None:
        // For this outcome the rows are suggestions, the nearest ones; an empty list means there
        // is nothing to suggest, and the message says so.
        if (found.rows.empty())
            session.console().error(CliText::tr("%1 has no programme at %2 on %3, nor any other that can be booked.")
                                        .arg(channel.displayName, time, dayText));
        else
            session.console().error(CliText::tr("%1 has no programme at %2 on %3; the nearest are: %4.")
                                        .arg(channel.displayName, time, dayText, rowsText(found.rows)));
        return nullptr;
    }
    return nullptr;
}

// The day index a typed day means among the weeks whose bookings are kept: the week shown, or a
// date of the installed next week, whose listings are then loaded in its place. -1 after saying
// why (a date of another week, which no bookings file holds), with `status` set.
int bookingDay(Session& session, const DayWord& day, int& status) {
    // Left in place when a valid index is returned, so the caller has to test for a negative index
    // before it uses the status.
    status = exitFailed;
    // A day typed as a name carries no date and is taken to lie in the week shown.
    if (!day.date.isValid())
        return day.dayIndex;
    const QDate monday = WeekListings::mondayOf(day.date);
    if (monday == session.shownMonday())
        return day.dayIndex;
    const QDate nextMonday = session.store().currentMonday().addDays(7);
    // showNextWeek is called only once the date is known to lie in next week, because it replaces
    // the listings shown. The caller's own check covered the bookings loaded before that switch,
    // so they are checked again here.
    if (monday == nextMonday && session.showNextWeek())
        return session.requireReadableBookings() ? day.dayIndex : -1;
    // The weeks a booking can be kept for, as they stand: the current and the next installed.
    const QList<QDate> installed = WeekListings::installedMondays(session.store());
    QStringList kept;
    for (const QDate& keptMonday : {session.store().currentMonday(), nextMonday})
        if (installed.contains(keptMonday))
            kept.append(ScheduleStore::weekKey(keptMonday));
    // With neither of the two weeks installed the list would be empty, so the week shown is named
    // in its place.
    const QString keptText = kept.isEmpty() ? ScheduleStore::weekKey(session.shownMonday()) : kept.join(u", "_s);
    if (installed.contains(monday))
        session.console().error(CliText::tr("%1 lies in the week %2, but bookings are kept for the weeks %3 only.")
                                    .arg(day.date.toString(u"yyyy-MM-dd"_s), ScheduleStore::weekKey(monday), keptText));
    else
        session.console().error(CliText::tr("no listings are installed for %1; bookings are kept for the weeks %2.")
                                    .arg(day.date.toString(u"yyyy-MM-dd"_s), keptText));
    return -1;
}

// "CCTV-1 周一 19:00 新闻联播"
QString programmeText(const ChannelOnDay& row) {
    return row.channel->displayName + u' ' + bookedDayName(row.dayIndex) + u' ' + row.entry->timeText + u' ' +
           row.entry->title;
}

// The other booked programmes (by the user or a rule) that share air time with `booked`, in
// catalog and day order.
std::vector<ChannelOnDay> overlapsOf(Session& session, const ChannelOnDay& booked) {
    // An end that cannot be worked out is passed as 0, here and for each row compared with this
    // one below.
    const BookedSpan span{booked.channel->displayName, booked.entry->start,
                          ChannelAirtimes(*booked.channel).endOf(booked.entry->start).value_or(0)};
    std::vector<ChannelOnDay> found;
    session.catalog().forEachChannel([&](const Channel& channel) {
        // Filled at the channel's first booked row and reused for its later ones, so a channel
        // without bookings never has its air times worked out.
        std::optional<ChannelAirtimes> airtimes;
        for (int day = 0; day < daysPerWeek; ++day)
            for (const DayRow& entry : channel.days[static_cast<std::size_t>(day)]) {
                // A start of 0 gives no point in time to compare, so such a row is passed over
                // even when it is booked.
                if (!entry->isBooked() || entry->start == 0)
                    continue;
                if (!airtimes)
                    airtimes.emplace(channel);
                // The loop does not set `booked` itself apart from the other rows; that is left to
                // this test, which gets the channel names along with the times.
                if (BookingOverlaps::overlap(
                        span, {channel.displayName, entry->start, airtimes->endOf(entry->start).value_or(0)}))
                    found.push_back(ChannelOnDay{&channel, entry.get(), day});
            }
    });
    return found;
}

// book and unbook: the row of a channel, a day and a time, as the preview page books it: only
// bookable rows, never a row a rule booked; book refuses a programme that has started unless
// forced.
int changeBooking(Session& session, const CommandLine& commandLine, bool book) {
    // Both commands declare a minimum of three arguments, which is what lets at(0) to at(2) be
    // read here without a size check.
    const QStringList& arguments = commandLine.arguments();
    // The day and the channel are checked first, so a mistyped word ends the command before
    // anything is locked or loaded.
    const std::optional<DayWord> typedDay = DayWord::parse(arguments.at(1), WeekListings(session).today());
    if (!typedDay) {
        session.console().error(DayWord::notADay(u"DAY"_s, arguments.at(1)));
        return exitUsage;
    }
    const QString& time = arguments.at(2);

    ChannelLookup lookup(session.catalog());
    // This pointer is taken before the listings are loaded and used after, so loading must fill
    // the catalog's channels in place and not replace them.
    Channel* channel = lookup.find(arguments.at(0));
    if (channel == nullptr) {
        session.console().error(lookup.unknownChannelMessage(arguments.at(0)));
        return exitFailed;
    }
    // The lock comes before the load: taken later, another writer could change the bookings
    // between the load and the save, and the save would then undo that change.
    if (!session.lockForWriting())
        return exitFailed;
    session.loadMarkedListings();
    // The save below writes the bookings back, so it must not start from a file that could not be
    // read.
    if (!session.requireReadableBookings())
        return exitFailed;
    if (session.listingsEmpty()) {
        session.console().error(session.noListingsSentence());
        return exitFailed;
    }
    int status = exitOk;
    // This can put next week's listings in place of the ones shown, so the row may be searched for
    // only afterwards; an entry found earlier would belong to the other week.
    const int day = bookingDay(session, *typedDay, status);
    if (day < 0)
        return status;
    ProgramEntry* found = findRow(session, *channel, day, time, status);
    if (found == nullptr)
        return status;
    ProgramEntry& entry = *found;
    const QString where = channel->displayName + u' ' + bookedDayName(day) + u' ' + entry.timeText;
    if (!entry.isBookable()) {
        session.console().error(CliText::tr("%1 is not a programme that can be booked.").arg(where));
        return exitFailed;
    }
    // Turned away for unbook as well as for book: these commands set only the user's own mark,
    // `booked`, and leave `bookedByRule` to the rules.
    if (entry.bookedByRule != 0) {
        session.console().error(CliText::tr("%1 %2 is booked by a rule; change the rule (qarlin-cli rules) instead.")
                                    .arg(where, entry.title));
        return exitFailed;
    }
    // Rows booked by a rule have left the function by now, so what is seen here is the user's own
    // booking.
    const bool wasBooked = entry.isBooked();
    // A programme counts as started from its very first second, since the comparison includes
    // equality. One that is booked already gets past this test, so repeating the command for it
    // answers "was booked already" and not an error.
    if (book && !wasBooked && entry.start <= session.clock().nowSecs() && !commandLine.isSet(forceOption)) {
        session.console().error(
            CliText::tr("%1 %2 has already started; --force books it all the same.").arg(where, entry.title));
        return exitFailed;
    }
    // Booking a booked row or cancelling an unbooked one changes nothing: the save is skipped, but
    // the answer is still printed and the command ends with exitOk.
    const bool changed = wasBooked != book;
    if (changed) {
        // The mark is written straight into the row, past the pages object, so that object has to
        // be told of the change before the save.
        entry.booked = book ? 1 : 0;
        session.pages().markBookingsChanged();
        if (!session.saveBookings())
            return exitFailed;
    }
    // A booking that shares air time with another says so: only one of them can be watched.
    const std::vector<ChannelOnDay> overlaps =
        book ? overlapsOf(session, ChannelOnDay{channel, &entry, day}) : std::vector<ChannelOnDay>{};
    if (session.console().json()) {
        QJsonObject row = RowFormat::bookedRow(entry, day);
        row.insert(u"channel"_s, channel->displayName);
        row.insert(u"changed"_s, changed);
        // The key is missing for unbook, whereas book without a clash gives an empty array, so a
        // reader can tell "none" from "not looked for".
        if (book) {
            QJsonArray others;
            for (const ChannelOnDay& other : overlaps)
                others.append(RowFormat::timedRow(other.channel->displayName, *other.entry, other.dayIndex,
                                                  session.clock().timeZone()));
            row.insert(u"overlaps"_s, others);
        }
        session.console().document(row);
    } else {
        const QString what = where + u' ' + entry.title;
        if (!changed)
            session.console().line(book ? CliText::tr("%1 was booked already.").arg(what)
                                        : CliText::tr("%1 was not booked.").arg(what));
        else
            session.console().line(book ? CliText::tr("booked %1").arg(what) : CliText::tr("cancelled %1").arg(what));
    }
    // Given with both output forms, in JSON beside the "overlaps" array. It also appears when the
    // row was booked already; for unbook the list is empty and nothing is added.
    if (!overlaps.empty()) {
        QStringList others;
        for (const ChannelOnDay& other : overlaps)
            others.append(programmeText(other));
        session.console().note(CliText::tr("qarlin-cli: warning: %1 overlaps %n other booked programme(s): %2.",
                                           nullptr, static_cast<int>(overlaps.size()))
                                   .arg(where + u' ' + entry.title, others.join(u", "_s)));
    }
    return exitOk;
}

int runBook(Session& session, const CommandLine& commandLine) {
    return changeBooking(session, commandLine, true);
}

int runUnbook(Session& session, const CommandLine& commandLine) {
    return changeBooking(session, commandLine, false);
}

// The future programmes one rule books as the listings stand, in catalog and day order.
struct RuleReach {
    // Counts every match, so it can exceed the number of rows kept: twelve matches give a count of
    // 12 and five rows in `first`.
    int count = 0;
    std::vector<ChannelOnDay> first; // at most firstShown
    static constexpr std::size_t firstShown = 5;
};

// Matches the rule against the listings afresh and does not read `bookedByRule`, so a programme
// that two rules match is counted for each of them, and one the user has booked as well is counted
// too.
RuleReach reachOf(Session& session, const BookingRule& rule) {
    RuleReach reach;
    if (rule.use == 0 || rule.program.isEmpty())
        return reach;
    // Only a start later than this second counts, which leaves out programmes already running and
    // rows whose start is 0.
    const std::int64_t now = session.clock().nowSecs();
    session.catalog().forEachChannel([&](const Channel& channel) {
        for (int day = 0; day < daysPerWeek; ++day)
            for (const DayRow& entry : channel.days[static_cast<std::size_t>(day)])
                if (entry->start > now && matchRule(rule, *entry, channel)) {
                    ++reach.count;
                    if (reach.first.size() < RuleReach::firstShown)
                        reach.first.push_back(ChannelOnDay{&channel, entry.get(), day});
                }
    });
    return reach;
}

// A rule as JSON, with "count" (the programmes it books now) and "first" (the first five).
QJsonObject ruleJson(Session& session, const BookingRule& rule) {
    const RuleReach reach = reachOf(session, rule);
    QJsonArray first;
    for (const ChannelOnDay& row : reach.first)
        first.append(
            RowFormat::timedRow(row.channel->displayName, *row.entry, row.dayIndex, session.clock().timeZone()));
    return QJsonObject{{u"name"_s, rule.name},    {u"program"_s, rule.program}, {u"from"_s, rule.from},
                       {u"to"_s, rule.to},        {u"channel"_s, rule.channel}, {u"use"_s, rule.use != 0},
                       {u"count"_s, reach.count}, {u"first"_s, first}};
}

QString ruleText(const BookingRule& rule) {
    // Equal ends stand for the whole day: 08:00 to 08:00 is shown as "all day" and not as a single
    // minute.
    const QString window = rule.from == rule.to ? CliText::tr("all day") : rule.from + u'-' + rule.to;
    const QString channel = rule.channel.isEmpty() ? CliText::tr("every channel") : rule.channel;
    return QString(rule.use != 0 ? u"[x] "_s : u"[ ] "_s) + rule.name + u": \""_s + rule.program + u"\", "_s + window +
           u", "_s + channel;
}

// Without rules the JSON form still gives a document, an empty array, while the text form prints
// nothing.
void printRules(Session& session) {
    const RuleList& rules = session.pages().rules();
    if (session.console().json()) {
        QJsonArray array;
        for (const BookingRule& rule : rules)
            array.append(ruleJson(session, rule));
        session.console().document(array);
        return;
    }
    for (const BookingRule& rule : rules)
        session.console().line(ruleText(rule));
}

// After a rule was added or switched: the rules (JSON: each with its reach), then in text how
// many programmes the changed one books now and the first of them.
void printRulesAndReach(Session& session, const BookingRule& changed) {
    printRules(session);
    // In JSON the array just printed already holds each rule's count and first programmes, and a
    // second output after it would spoil the single document.
    if (session.console().json())
        return;
    const RuleReach reach = reachOf(session, changed);
    session.console().line(
        CliText::tr("the rule \"%1\" books %n programme(s) now.", nullptr, reach.count).arg(changed.name));
    // Measured in display columns and not in characters, since a Chinese character takes two
    // columns in a terminal. A widest name of 8 columns gives a field of 10.
    int width = 0;
    for (const ChannelOnDay& row : reach.first)
        width = std::max(width, Console::displayWidth(row.channel->displayName));
    for (const ChannelOnDay& row : reach.first)
        session.console().line(u"  "_s + Console::padded(row.channel->displayName, width + 2) +
                               bookedDayName(row.dayIndex) + u' ' + RowFormat::text(*row.entry));
    // Five matches are listed in full and get no ellipsis; a sixth brings it.
    if (reach.count > static_cast<int>(reach.first.size()))
        session.console().line(u"  …"_s);
}

// Hours and minutes both need two digits: 09:30 and 23:59 pass, 9:30 and 24:00 do not. The fixed
// width is also what lets runRulesAdd compare two times as plain text.
bool validClock(const QString& text) {
    static const QRegularExpression pattern(u"^([01][0-9]|2[0-3]):[0-5][0-9]$"_s);
    return pattern.match(text).hasMatch();
}

// The index of the one rule called `name`; -1 after saying why there is none.
int findRule(Session& session, const QString& name) {
    const RuleList& rules = session.pages().rules();
    int found = -1;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        // The comparison minds case, unlike the test for an existing name in runRulesAdd.
        if (rules[i].name != name)
            continue;
        // The search goes on after the first hit just to notice a second one. Rules are told apart
        // by name alone here, so with two of the same name neither is touched.
        if (found >= 0) {
            session.console().error(
                CliText::tr("several rules are called \"%1\"; rename them in the desktop program first.").arg(name));
            return -1;
        }
        found = static_cast<int>(i);
    }
    if (found < 0) {
        QStringList names;
        for (const BookingRule& rule : rules)
            names.append(rule.name);
        session.console().error(CliText::tr("there is no rule \"%1\"; the rules are: %2.")
                                    .arg(name, names.isEmpty() ? CliText::tr("(none)") : names.join(u", "_s)));
    }
    return found;
}

// Locks, loads and checks that "tv.qdx" may be written; false after saying why not.
bool openBookingsForWriting(Session& session) {
    if (!session.lockForWriting())
        return false;
    session.loadMarkedListings();
    return session.requireReadableBookings();
}

// The rule that `rules add` describes; nothing after saying why it cannot be made.
std::optional<BookingRule> ruleFromOptions(Session& session, const CommandLine& commandLine, const QString& name,
                                           int& status) {
    // Holds for wrong words and times; only an unknown channel changes it to exitFailed. It stays
    // set on success as well, so the caller reads it only when no rule comes back.
    status = exitUsage;
    // Trimming first makes a value of nothing but spaces count as missing. A rule with an empty
    // text would book nothing, as reachOf has it.
    const QString program = commandLine.value(programOption).trimmed();
    if (program.isEmpty()) {
        session.console().error(CliText::tr("rules add needs --program with a piece of the title to look for."));
        return std::nullopt;
    }
    // The two sides differ when exactly one of the options was given, so half a window is refused
    // and not completed with a default.
    if (commandLine.isSet(fromOption) != commandLine.isSet(toOption)) {
        session.console().error(CliText::tr("give both --from and --to, or neither (the whole day)."));
        return std::nullopt;
    }
    const QString from = commandLine.isSet(fromOption) ? commandLine.value(fromOption) : u"00:00"_s;
    const QString to = commandLine.isSet(toOption) ? commandLine.value(toOption) : u"23:59"_s;
    if (!validClock(from) || !validClock(to)) {
        session.console().error(CliText::tr("--from and --to are times of day as HH:MM (00:00 to 23:59)."));
        return std::nullopt;
    }
    BookingRule rule;
    rule.name = name;
    rule.use = commandLine.isSet(offOption) ? 0 : 1;
    QString channelName;
    // The word for the favourites is taken as it stands, before the channel lookup could refuse it
    // as unknown. Without --channel the name stays empty, which means every channel.
    if (commandLine.value(channelOption) == favouriteChannels) {
        channelName = favouriteChannels;
    } else if (commandLine.isSet(channelOption)) {
        ChannelLookup lookup(session.catalog());
        const Channel* channel = lookup.find(commandLine.value(channelOption));
        if (channel == nullptr) {
            session.console().error(lookup.unknownChannelMessage(commandLine.value(channelOption)));
            status = exitFailed;
            return std::nullopt;
        }
        // The catalog's own name goes into the rule, not the word as it was typed.
        channelName = channel->displayName;
    }
    storeRuleFields(rule, program, from, to, channelName);
    return rule;
}

// Takes no lock because nothing is saved. The listings are loaded even so, since the JSON form
// counts the programmes each rule books.
int runRulesList(Session& session, const CommandLine&, const QString&) {
    session.loadMarkedListings();
    printRules(session);
    return exitOk;
}

int runRulesAdd(Session& session, const CommandLine& commandLine, const QString& name) {
    int status = exitOk;
    const std::optional<BookingRule> rule = ruleFromOptions(session, commandLine, name, status);
    if (!rule)
        return status;
    // The options have been checked by now without a lock; the name can be compared only after
    // this call, which loads the existing rules.
    if (!openBookingsForWriting(session))
        return exitFailed;
    PlainBookingPages& pages = session.pages();
    // Names that differ only in case are refused as well, so "news" cannot be added beside "News".
    // Two identical names would leave findRule unable to choose between them.
    for (const BookingRule& existing : pages.rules())
        if (existing.name.compare(name, Qt::CaseInsensitive) == 0) {
            session.console().error(CliText::tr("there is a rule called \"%1\" already.").arg(existing.name));
            return exitFailed;
        }
    pages.addRule(*rule);
    if (!session.saveBookings())
        return exitFailed;
    // Times as HH:MM sort as text just as they do on the clock, so 22:00 to 02:00 is caught by
    // this comparison. It brings a note and not an error: the rule is saved by then and the
    // command ends with exitOk.
    if (rule->from > rule->to)
        session.console().note(
            CliText::tr("qarlin-cli: note: the window %1-%2 books nothing, since a window does not run past midnight.")
                .arg(rule->from, rule->to));
    printRulesAndReach(session, *rule);
    return exitOk;
}

int runRulesRemove(Session& session, const CommandLine&, const QString& name) {
    if (!openBookingsForWriting(session))
        return exitFailed;
    // The index is a position in the list just loaded, so no rule may be added or removed between
    // this search and its use.
    const int index = findRule(session, name);
    if (index < 0)
        return exitFailed;
    session.pages().removeRule(index);
    if (!session.saveBookings())
        return exitFailed;
    printRules(session);
    return exitOk;
}

// A rule that already has the wanted state gets no special treatment: it is saved and reported
// like one that changed.
int switchRule(Session& session, const QString& name, bool on) {
    if (!openBookingsForWriting(session))
        return exitFailed;
    const int index = findRule(session, name);
    if (index < 0)
        return exitFailed;
    session.pages().setRuleUse(index, on);
    if (!session.saveBookings())
        return exitFailed;
    // Read from the pages again after the change, so its `use` is the new one; a rule just
    // switched off therefore reports 0 programmes.
    printRulesAndReach(session, session.pages().rules()[static_cast<std::size_t>(index)]);
    return exitOk;
}

int runRulesEnable(Session& session, const CommandLine&, const QString& name) {
    return switchRule(session, name, true);
}

int runRulesDisable(Session& session, const CommandLine&, const QString& name) {
    return switchRule(session, name, false);
}

struct RulesAction {
    QString name;
    // When true, runRules insists on a name that is not empty before it calls `run`; when false,
    // it refuses a name and passes an empty string.
    bool needsRuleName = true;
    int (*run)(Session&, const CommandLine&, const QString& ruleName) = nullptr;
};

// One vector is made at the first call and kept, so the iterators that runRules takes from
// separate calls all belong to the same container.
const std::vector<RulesAction>& rulesActions() {
    static const std::vector<RulesAction> actions{
        {.name = u"list"_s, .needsRuleName = false, .run = runRulesList},
        {.name = u"add"_s, .needsRuleName = true, .run = runRulesAdd},
        {.name = u"remove"_s, .needsRuleName = true, .run = runRulesRemove},
        {.name = u"enable"_s, .needsRuleName = true, .run = runRulesEnable},
        {.name = u"disable"_s, .needsRuleName = true, .run = runRulesDisable},
    };
    return actions;
}

// Every action but list changes tv.qdx.
bool rulesWriteData(const CommandLine& commandLine) {
    // A bare "rules" means list and only reads. A misspelt action counts as writing here, although
    // runRules then refuses it.
    return !commandLine.arguments().isEmpty() && commandLine.arguments().at(0) != u"list";
}

// rules [list | add NAME … | remove NAME | enable NAME | disable NAME]: checks the words, then
// runs the action's step.
int runRules(Session& session, const CommandLine& commandLine) {
    const QStringList& arguments = commandLine.arguments();
    const QString actionName = arguments.isEmpty() ? u"list"_s : arguments.at(0);
    // Outside "add" these options would have no effect, so "rules remove NAME --off" is refused
    // instead of ignoring the option. The test comes before the search for the action, so an
    // unknown action with such an option gets this message first.
    for (const QString& option : {programOption, fromOption, toOption, channelOption, offOption})
        if (actionName != u"add" && commandLine.isSet(option)) {
            session.console().error(CliText::tr("--%1 belongs to \"rules add\".").arg(option));
            return exitUsage;
        }
    const auto action = std::find_if(rulesActions().begin(), rulesActions().end(),
                                     [&](const RulesAction& candidate) { return candidate.name == actionName; });
    if (action == rulesActions().end()) {
        session.console().error(
            CliText::tr("rules takes list, add, remove, enable or disable, not \"%1\".").arg(actionName));
        return exitUsage;
    }
    if (!action->needsRuleName) {
        if (arguments.size() > 1) {
            session.console().error(CliText::tr("rules %1 takes no rule name.").arg(actionName));
            return exitUsage;
        }
        return action->run(session, commandLine, QString());
    }
    if (arguments.size() != 2 || arguments.at(1).isEmpty()) {
        // The last text holds %1 twice; a single arg() call fills in both places.
        session.console().error(
            actionName == u"add"
                ? CliText::tr("rules add needs the rule's name: qarlin-cli rules add NAME "
                              "--program TEXT.")
                : CliText::tr("rules %1 needs the rule's name: qarlin-cli rules %1 NAME.").arg(actionName));
        return exitUsage;
    }
    return action->run(session, commandLine, arguments.at(1));
}

// {"channel","time","title","start"} of a booked-list row.
QJsonObject bookedRowJson(const BookedProgram& row) {
    // The cast picks one constructor of QJsonValue: std::int64_t can be `long`, which fits several
    // of them equally well, while qint64 is the type one of them takes.
    return QJsonObject{{u"channel"_s, row.channelLabel.toString()},
                       {u"time"_s, row.timeText.toString()},
                       {u"title"_s, row.title.toString()},
                       {u"start"_s, static_cast<qint64>(row.start)}};
}

int runBooked(Session& session, const CommandLine&) {
    session.loadBookingsAndListings();
    const BookedSnapshot rows = session.bookedList().snapshot();
    const int count = session.bookedList().count();
    // Built in the order of `rows`, so overlaps[i] belongs to rows[i] and the numbers inside it
    // are positions in `rows` too.
    std::vector<BookedSpan> spans;
    for (const BookedProgram& row : rows)
        spans.push_back(BookedSpan::of(row));
    const std::vector<std::vector<std::size_t>> overlaps = BookingOverlaps::find(spans);
    if (session.console().json()) {
        QJsonArray array;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            QJsonObject object = bookedRowJson(rows[i]);
            object.insert(u"rule"_s, rows[i].bookedByRule != 0);
            // The other programmes sharing its air time, each once (two rules may list one twice).
            QJsonArray others;
            for (const std::size_t other : overlaps[i]) {
                const QJsonObject partner = bookedRowJson(rows[other]);
                // Objects are compared by value, by channel, time, title and start. "rule" is
                // added only to the row's own object, so it cannot make two listings of one
                // partner look different.
                if (!others.contains(partner))
                    others.append(partner);
            }
            object.insert(u"overlaps"_s, others);
            array.append(object);
        }
        session.console().document(QJsonObject{{u"count"_s, count}, {u"rows"_s, array}});
        return exitOk;
    }
    int width = 0;
    for (const BookedProgram& row : rows)
        width = std::max(width, Console::displayWidth(row.channelLabel));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The mark is two characters wide in each case, as in "R!" or "* ", so the channel names
        // after it start in the same column.
        const BookedProgram& row = rows[i];
        // "R" or "*", then "!" where the row shares air time with another booked one.
        const QString mark = QString(row.bookedByRule != 0 ? u'R' : u'*') + (overlaps[i].empty() ? u' ' : u'!');
        session.console().line(mark + Console::padded(row.channelLabel, width + 2) + Console::padded(row.timeText, 16) +
                               u' ' + row.title);
    }
    session.console().line(BookedList::countText(count));
    return exitOk;
}

int runBookedOrCalendar(Session& session, const CommandLine& commandLine) {
    // A value means the calendar form has dealt with the command, be it done, failed or refused
    // for its options; the plain list must not follow it.
    if (const std::optional<int> calendar = runCalendarExport(session, commandLine))
        return *calendar;
    return runBooked(session, commandLine);
}

} // namespace

Command bookCommand() {
    return Command{
        .name = u"book"_s,
        .synopsis = u"book CHANNEL DAY TIME [--force]"_s,
        .summary = CliText::tr(
            "Book the row of that day and time; saved to tv.qdx. DAY: 1-7, 一-日, 周一-周日, "
            "mon-sun, today, tomorrow or a date YYYY-MM-DD of the week shown or of the installed next week (kept in "
            "tv.next.qdx); TIME: HH:MM also "
            "finds the one row HH:MM:SS of that minute."),
        .options = {QCommandLineOption(forceOption, CliText::tr("Book a programme that has already started."))},
        .minArguments = 3,
        .maxArguments = 3,
        .run = runBook,
        .writesData = alwaysWritesData,
    };
}

// There is no --force here because cancelling does not look at the start: a booking can be taken
// back while the programme runs.
Command unbookCommand() {
    return Command{
        .name = u"unbook"_s,
        .synopsis = u"unbook CHANNEL DAY TIME"_s,
        .summary = CliText::tr("Cancel your booking of that row (DAY and TIME as for book); saved to tv.qdx."),
        .options = {},
        .minArguments = 3,
        .maxArguments = 3,
        .run = runUnbook,
        .writesData = alwaysWritesData,
    };
}

// No argument at all is allowed and stands for "list"; the upper limit of two is the action and
// one name, so a name with spaces has to be quoted in the shell. Whether data is written depends
// on the action, hence a function of its own for it.
Command rulesCommand() {
    return Command{
        .name = u"rules"_s,
        .synopsis = u"rules [list | add NAME --program TEXT [--from HH:MM --to HH:MM] [--channel NAME] [--off] | "
                    u"remove NAME | enable NAME | disable NAME]"_s,
        .summary = CliText::tr("The booking rules; changes are saved to tv.qdx. After add, enable and disable: how "
                               "many programmes the rule books now, and the first five."),
        .options = {QCommandLineOption(programOption, CliText::tr("A piece of the titles to book."), u"TEXT"_s),
                    QCommandLineOption(fromOption, CliText::tr("Start of the daily window (with --to)."), u"HH:MM"_s),
                    QCommandLineOption(toOption, CliText::tr("End of the daily window, inclusive."), u"HH:MM"_s),
                    QCommandLineOption(channelOption,
                                       CliText::tr("Only this channel, or [收藏频道] for the favourite channels."),
                                       u"NAME"_s),
                    QCommandLineOption(offOption, CliText::tr("Add the rule switched off."))},
        .minArguments = 0,
        .maxArguments = 2,
        .run = runRules,
        .writesData = rulesWriteData,
    };
}

// `writesData` keeps its default, since neither form changes the bookings; the calendar form
// writes only its own output.
Command bookedCommand() {
    return Command{
        .name = u"booked"_s,
        .synopsis = u"booked [--ical [-o FILE]]"_s,
        .summary =
            CliText::tr("Every booked programme from now on, rule bookings first, with the count; \"!\" marks one "
                        "that shares air time with another."),
        .options = calendarOptions(),
        .run = runBookedOrCalendar,
    };
}

} // namespace qarlin::cli
