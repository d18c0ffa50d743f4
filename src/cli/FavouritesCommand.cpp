/*
 * Lists the favourite channels or changes them and saves the result. runFavourites takes the first
 * argument as the action and the rest as channel names. For a change it resolves the names against
 * the catalog, marks the channels in the session's list, saves the names read back from that list
 * and prints them, so what is shown is what was saved.
 */
#include "cli/FavouritesCommand.h"

#include "cli/ChannelLookup.h"
#include "cli/CliText.h"
#include "cli/ExitCode.h"
#include "cli/Session.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace qarlin::cli {

namespace {

void printFavourites(Session& session) {
    const QStringList names = session.channels().favouriteNames();
    if (session.console().json()) {
        session.console().document(QJsonArray::fromStringList(names));
        return;
    }
    for (const QString& name : names)
        session.console().line(name);
}

int runFavourites(Session& session, const CommandLine& commandLine) {
    const QStringList arguments = commandLine.arguments();
    // With no arguments the action is "list", so the bare command prints the favourites.
    const QString action = arguments.value(0, u"list"_s);
    if (action == u"list") {
        if (arguments.size() > 1) {
            session.console().error(CliText::tr("favourites list takes no channel."));
            return exitUsage;
        }
        printFavourites(session);
        return exitOk;
    }
    if (action != u"add" && action != u"remove") {
        session.console().error(CliText::tr("favourites wants list, add or remove, not \"%1\".").arg(action));
        return exitUsage;
    }
    // The action itself is the first argument, so "add" alone has size 1 and names no channel.
    if (arguments.size() < 2) {
        session.console().error(CliText::tr("favourites %1 wants one or more channels.").arg(action));
        return exitUsage;
    }
    // Every name is checked before anything is written.
    const ChannelLookup lookup(session.catalog());
    std::vector<const Channel*> named;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        // Names are looked up from index 1 on. The first unknown one ends the run, so "add A B"
        // with B unknown leaves A unmarked as well.
        const Channel* channel = lookup.find(arguments[i]);
        if (channel == nullptr) {
            session.console().error(lookup.unknownChannelMessage(arguments[i]));
            return exitFailed;
        }
        named.push_back(channel);
    }
    ChannelList& channels = session.channels();
    for (const Channel* channel : named)
        channels.setFavourite(*channel, action == u"add");
    // The whole list is saved, not just the change. On failure nothing is printed to stdout as a
    // result, and the error names the settings file.
    if (!session.settings().setFavourites(channels.favouriteNames())) {
        session.console().error(CliText::tr("cannot write %1.").arg(session.settings().filePath()));
        return exitFailed;
    }
    printFavourites(session);
    return exitOk;
}

} // namespace

Command favouritesCommand() {
    return Command{
        .name = u"favourites"_s,
        .synopsis = u"favourites [list | add CHANNEL... | remove CHANNEL...]"_s,
        .summary = CliText::tr("The favourite channels (the tree's group 收藏, now and search --favourites, rules "
                               "of the channel [收藏频道]): listed, added or removed."),
        .options = {},
        .minArguments = 0,
        .maxArguments = 64,
        .run = runFavourites,
    };
}

} // namespace qarlin::cli
