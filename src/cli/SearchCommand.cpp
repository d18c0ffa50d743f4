/*
 * Searches the titles, and on request the sub-titles and descriptions, of one week's timed rows
 * and prints the matches in order of their start. runSearch checks the text and the options first,
 * then loads the week, collects hits channel by channel, sorts them and hands them to printHits.
 * The hits only point into the session's catalog, so the listings must stay loaded and unchanged
 * until printing is done.
 */
#include "cli/SearchCommand.h"

#include "cli/ChannelLookup.h"
#include "cli/CliText.h"
#include "cli/DayWord.h"
#include "cli/ExitCode.h"
#include "cli/RowFormat.h"
#include "cli/Session.h"
#include "cli/WeekListings.h"
#include "core/booking/BookedProgram.h"
#include "core/platform/SearchForms.h"
#include "core/platform/TextSearch.h"
#include "core/schedule/ProgrammeSearch.h"

#include <QJsonArray>

#include <algorithm>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace qarlin::cli {

namespace {

const QString channelOption = u"channel"_s;
const QString dayOption = u"day"_s;
const QString favouritesOption = u"favourites"_s;
const QString descriptionsOption = u"desc"_s;

// Owns nothing: both pointers lead into the catalog. dayIndex is kept beside the entry because the
// printing functions take it as a separate argument.
struct Hit {
    const Channel* channel;
    const ProgramEntry* entry;
    int dayIndex;
};

// The timed rows of `channel` (of one day, or all when `day` is negative) that `search` matches,
// with `inDetails` also by their sub-titles and descriptions.
void collectHits(const Channel& channel, const TextSearch& search, bool inDetails, int day, std::vector<Hit>& hits) {
    for (int index = 0; index < daysPerWeek; ++index) {
        if (day >= 0 && index != day)
            continue;
        // A start of 0 marks a row without a time. Such rows are passed over, since the hits are
        // sorted by start and 0 would put them before everything else.
        for (const DayRow& entry : channel.days[static_cast<std::size_t>(index)])
            if (entry->start != 0 && programmeMatches(search, channel, index, *entry, inDetails))
                hits.push_back(Hit{&channel, entry.get(), index});
    }
}

void printHits(Session& session, const std::vector<Hit>& hits) {
    if (session.console().json()) {
        const QTimeZone zone = session.clock().timeZone();
        QJsonArray array;
        for (const Hit& hit : hits)
            array.append(RowFormat::markedTimedRow(hit.channel->displayName, *hit.entry, hit.dayIndex, zone));
        session.console().document(array);
        return;
    }
    // The widest name among the hits sets the column, so a narrow search is not padded for
    // channels that do not appear.
    int width = 0;
    for (const Hit& hit : hits)
        width = std::max(width, Console::displayWidth(hit.channel->displayName));
    for (const Hit& hit : hits)
        session.console().line(RowFormat::mark(*hit.entry) + Console::padded(hit.channel->displayName, width + 2) +
                               bookedDayName(hit.dayIndex) + u' ' + RowFormat::text(*hit.entry));
}

int runSearch(Session& session, const CommandLine& commandLine) {
    // Declared before `search`, which is built with it, and therefore destroyed after it.
    SearchForms forms;
    const TextSearch search(commandLine.arguments().at(0), forms);
    // Asked of the finished TextSearch rather than of the typed string, so what counts as empty is
    // decided by the same code that does the matching.
    if (search.isEmpty()) {
        session.console().error(CliText::tr("search needs a piece of a title to look for."));
        return exitUsage;
    }
    // Made this early only because today() is needed to read --day; the listings themselves are
    // loaded further down, once all options have been accepted.
    WeekListings week(session);
    std::optional<DayWord> day;
    if (commandLine.isSet(dayOption)) {
        day = DayWord::parse(commandLine.value(dayOption), week.today());
        if (!day) {
            session.console().error(DayWord::notADay(u"--day"_s, commandLine.value(dayOption)));
            return exitUsage;
        }
    }
    const bool favourites = commandLine.isSet(favouritesOption);
    if (favourites && commandLine.isSet(channelOption)) {
        session.console().error(CliText::tr("give either --channel or --favourites, not both."));
        return exitUsage;
    }
    if (favourites && !session.channels().hasFavourites()) {
        session.console().error(CliText::tr("no channel is a favourite yet (qarlin-cli favourites add CHANNEL)."));
        return exitFailed;
    }
    // Stays null without --channel, which later means searching the channel list, with or without
    // the favourites filter.
    const Channel* only = nullptr;
    if (commandLine.isSet(channelOption)) {
        ChannelLookup lookup(session.catalog());
        only = lookup.find(commandLine.value(channelOption));
        if (only == nullptr) {
            session.console().error(lookup.unknownChannelMessage(commandLine.value(channelOption)));
            return exitFailed;
        }
    }
    // Only a day with a date picks its own week: 2011-04-13 loads the week of Monday 2011-4-11. A
    // day without one passes an invalid date and leaves the choice to load().
    if (!week.load(day && day->date.isValid() ? WeekListings::mondayOf(day->date) : QDate()))
        return exitFailed;
    session.console().note(week.description());

    std::vector<Hit> hits;
    // -1 stands for all days in collectHits; real indexes start at 0 for Monday, so 0 could not
    // serve.
    const int dayIndex = day ? day->dayIndex : -1;
    const bool inDetails = commandLine.isSet(descriptionsOption);
    if (only != nullptr)
        collectHits(*only, search, inDetails, dayIndex, hits);
    else
        for (const Channel* channel : session.channels().channels(favourites))
            collectHits(*channel, search, inDetails, dayIndex, hits);
    // Catalog order among equal starts.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const Hit& a, const Hit& b) { return a.entry->start < b.entry->start; });
    // No match is a failure, so a script can test the exit status. This holds in JSON mode too: an
    // error is given and no empty array is printed.
    if (hits.empty()) {
        session.console().error(CliText::tr("no programme matches \"%1\".").arg(commandLine.arguments().at(0)));
        return exitFailed;
    }
    printHits(session, hits);
    return exitOk;
}

} // namespace

Command searchCommand() {
    return Command{
        .name = u"search"_s,
        .synopsis = u"search TEXT [--channel CHANNEL | --favourites] [--day DAY] [--desc]"_s,
        .summary = CliText::tr("Every timed row of the week shown whose title contains TEXT (letter case, "
                               "full-width forms and traditional characters aside) or whose pinyin TEXT spells "
                               "(syllables or their initials: xwlb finds 新闻联播), in start order; \"*\" marks a "
                               "booking, \"R\" a rule booking."),
        .options = {QCommandLineOption(channelOption, CliText::tr("Only this channel."), u"CHANNEL"_s),
                    QCommandLineOption(favouritesOption, CliText::tr("Only the favourite channels.")),
                    QCommandLineOption(
                        descriptionsOption,
                        CliText::tr("Also the sub-titles and descriptions of weeks imported with them.")),
                    QCommandLineOption(dayOption,
                                       CliText::tr("Only this day: 1-7, 一-日, 周一-周日, mon-sun, today, tomorrow, or "
                                                   "a date YYYY-MM-DD (which picks its week)."),
                                       u"DAY"_s)},
        .minArguments = 1,
        .maxArguments = 1,
        .run = runSearch,
    };
}

} // namespace qarlin::cli
