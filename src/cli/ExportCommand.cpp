#include "cli/ExportCommand.h"

#include "cli/ExitCode.h"
#include "cli/OutputFile.h"
#include "cli/Session.h"
#include "core/schedule/ListingLoader.h"
#include "core/xmltv/XmltvWriter.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>

using namespace Qt::StringLiterals;

namespace qarlin::cli {

namespace {

const QString xmltvOption = u"xmltv"_s;
const QString weekOption = u"week"_s;
const QString outputOption = u"output"_s;

// The Monday a week key "Y-M-D" names; invalid for anything else.
QDate mondayOf(const QString& key) {
    const QStringList parts = key.split(u'-');
    if (parts.size() != 3)
        return {};
    bool ok[3] = {false, false, false};
    const QDate date(parts.at(0).toInt(&ok[0]), parts.at(1).toInt(&ok[1]), parts.at(2).toInt(&ok[2]));
    if (!ok[0] || !ok[1] || !ok[2] || !date.isValid() || date.dayOfWeek() != Qt::Monday ||
        ScheduleStore::weekKey(date) != key)
        return {};
    return date;
}

int runExport(Session& session, const CommandLine& commandLine) {
    const Console& console = session.console();
    if (!commandLine.isSet(xmltvOption)) {
        console.error(u"export needs its format: qarlin-cli export --xmltv."_s);
        return exitUsage;
    }
    if (commandLine.isSet(weekOption)) {
        const QString key = commandLine.value(weekOption);
        const QDate monday = mondayOf(key);
        if (!monday.isValid()) {
            console.error(u"--week wants the week key of a Monday such as 2011-4-11, not \""_s + key + u"\"."_s);
            return exitUsage;
        }
        const QString folder = session.store().programsFolder() + u'/' + key + u'/';
        if (!QDir(folder).exists()) {
            console.error(u"the week "_s + key + u" is not installed in "_s + session.store().programsFolder() + u'.');
            return exitFailed;
        }
        const QTimeZone zone = session.clock().timeZone();
        const std::int64_t base = QDateTime(monday, QTime(0, 0), zone).toSecsSinceEpoch();
        const ListingLoader loader(session.store(), zone);
        session.catalog().forEachChannel(
            [&](Channel& channel) { loader.loadChannel(channel, folder + channel.fileName, base); });
    } else {
        session.loadListings();
    }
    if (session.listingsEmpty()) {
        // A guide without a programme is no export; say what is missing instead.
        console.error(u"there are no listings to export."_s);
        console.note(session.noListingsHint());
        return exitFailed;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!XmltvWriter::write(session.catalog(), session.clock().timeZone(), buffer)) {
        console.error(u"cannot write the guide."_s);
        return exitFailed;
    }
    return writeOutput(console, commandLine.value(outputOption), bytes) ? exitOk : exitFailed;
}

} // namespace

Command exportCommand() {
    return Command{
        u"export"_s,
        u"export --xmltv [--week KEY] [-o FILE]"_s,
        u"The installed week (this week's, else the next) as an XMLTV guide."_s,
        {QCommandLineOption(xmltvOption, u"Write XMLTV."_s),
         QCommandLineOption(weekOption, u"The week key of an installed week, such as 2011-4-11."_s, u"KEY"_s),
         QCommandLineOption({u"o"_s, outputOption}, u"The file to write (default: standard output)."_s, u"FILE"_s)},
        0,
        0,
        false,
        runExport,
    };
}

} // namespace qarlin::cli
