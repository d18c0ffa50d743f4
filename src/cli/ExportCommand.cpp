/*
 * Turns one week of listings into an XMLTV guide and hands it to the chosen output. runExport
 * fills the session's catalog either from the week folder named by --week or through the session's
 * own choice of week. Both ways then meet at the same check for empty listings, and the catalog is
 * written to memory before any output is touched. Wrong options end with the usage status, a week
 * that is missing or empty with the failure status.
 */
#include "cli/ExportCommand.h"

#include "cli/CliText.h"
#include "cli/ExitCode.h"
#include "cli/OutputFile.h"
#include "cli/Session.h"
#include "core/schedule/ListingLoader.h"
#include "core/schedule/WeekDetails.h"
#include "core/xmltv/XmltvWriter.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>

using namespace Qt::StringLiterals;

namespace qarlin::cli {

namespace {

const QString xmltvOption = u"xmltv"_s;
const QString weekOption = u"week"_s;

// The Monday a week key "Y-M-D" names; invalid for anything else.
QDate mondayOf(const QString& key) {
    // "2011-4-11" splits into 2011, 4 and 11, which is a Monday and is accepted; "2011-4-12" is a
    // Tuesday and gives an invalid date.
    const QStringList parts = key.split(u'-');
    if (parts.size() != 3)
        return {};
    bool ok[3] = {false, false, false};
    const QDate date(parts.at(0).toInt(&ok[0]), parts.at(1).toInt(&ok[1]), parts.at(2).toInt(&ok[2]));
    // toInt and QDate accept several spellings of one date. Comparing with weekKey admits just the
    // store's own, which matters because the caller uses the key unchanged as a folder name.
    if (!ok[0] || !ok[1] || !ok[2] || !date.isValid() || date.dayOfWeek() != Qt::Monday ||
        ScheduleStore::weekKey(date) != key)
        return {};
    return date;
}

int runExport(Session& session, const CommandLine& commandLine) {
    const Console& console = session.console();
    if (!commandLine.isSet(xmltvOption)) {
        console.error(CliText::tr("export needs its format: qarlin-cli export --xmltv."));
        return exitUsage;
    }
    if (commandLine.isSet(weekOption)) {
        const QString key = commandLine.value(weekOption);
        const QDate monday = mondayOf(key);
        if (!monday.isValid()) {
            console.error(CliText::tr("--week wants the week key of a Monday such as 2011-4-11, not \"%1\".").arg(key));
            return exitUsage;
        }
        const QString folder = session.store().programsFolder() + u'/' + key + u'/';
        if (!QDir(folder).exists()) {
            console.error(
                CliText::tr("the week %1 is not installed in %2.").arg(key, session.store().programsFolder()));
            return exitFailed;
        }
        const QTimeZone zone = session.clock().timeZone();
        // Midnight at the start of that Monday in the session's zone, the same zone the loader is
        // given; the two must agree for the programme times to fall on the right days.
        const std::int64_t base = QDateTime(monday, QTime(0, 0), zone).toSecsSinceEpoch();
        const ListingLoader loader(session.store(), zone);
        // One details object is made for the folder and shared by the loading of each channel.
        const std::shared_ptr<const WeekDetails> details = WeekDetails::inFolder(folder);
        session.catalog().forEachChannel(
            [&](Channel& channel) { loader.loadChannel(channel, folder + channel.fileName, base, details); });
    } else {
        session.loadListings();
    }
    if (session.listingsEmpty()) {
        // A guide without a programme is no export; say what is missing instead.
        console.error(CliText::tr("there are no listings to export."));
        console.note(session.noListingsHint());
        return exitFailed;
    }
    // The guide is built whole in memory, so a failure in the writer leaves the output file or
    // stdout untouched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!XmltvWriter::write(session.catalog(), session.clock().timeZone(), buffer)) {
        console.error(CliText::tr("cannot write the guide."));
        return exitFailed;
    }
    return writeOutput(console, commandLine.value(outputFileOptionName), bytes, session.dataFolder()) ? exitOk
                                                                                                      : exitFailed;
}

} // namespace

Command exportCommand() {
    return Command{
        .name = u"export"_s,
        .synopsis = u"export --xmltv [--week KEY] [-o FILE]"_s,
        .summary = CliText::tr("The installed week (this week's, else the next) as an XMLTV guide."),
        .options = {QCommandLineOption(xmltvOption, CliText::tr("Write XMLTV.")),
                    QCommandLineOption(weekOption, CliText::tr("The week key of an installed week, such as 2011-4-11."),
                                       u"KEY"_s),
                    outputFileOption()},
        .run = runExport,
    };
}

} // namespace qarlin::cli
