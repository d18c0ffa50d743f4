// qarlin-schedule-server: serves the schedule archive on 127.0.0.1 for demos and tests.
#include "SampleWeekWriter.h"
#include "ScheduleArchiveBuilder.h"
#include "ScheduleServer.h"

#include "core/platform/Clock.h"
#include "core/platform/Settings.h"
#include "core/schedule/ChannelCatalog.h"
#include "core/schedule/ScheduleStore.h"
#include "core/xmltv/ChannelMapper.h"
#include "core/xmltv/XmltvImport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;
using qarlin::tools::SampleWeekWriter;
using qarlin::tools::ScheduleArchiveBuilder;
using qarlin::tools::ScheduleServer;
using qarlin::tools::ServeOptions;

namespace {

// Reads an optional whole number. When the option is absent, value keeps what the caller put there
// and the result is true, so each default lives in the caller's variable: truncateAfter stays at
// -1 (off), while an explicit "--truncate-after 0" sets 0, which turns the fault on. "12x" fails
// to parse and "-5" parses but is refused; both return false.
bool readCount(const QCommandLineParser& parser, const QCommandLineOption& option, qint64& value) {
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    value = parser.value(option).toLongLong(&ok);
    return ok && value >= 0;
}

} // namespace

// Works in three steps: check the options, get the archive bytes into memory, then serve them from
// the event loop. Exit code 2 means a bad command line, 1 a failure while preparing or starting
// the server.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"qarlin-schedule-server"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Serves GET /download/showtime.zip on 127.0.0.1: the listing files of a folder (default: a generated "
        "sample week) packed under \"showtime/\"."_s);
    parser.addHelpOption();
    // The default given here does not make isSet() true, so readCount skips an absent --port and
    // the number comes from the port variable below.
    const QCommandLineOption portOption(u"port"_s, u"Port on 127.0.0.1 (default 8642; 0: any free port)."_s, u"n"_s,
                                        QString::number(ScheduleServer::defaultPort));
    const QCommandLineOption folderOption(u"folder"_s, u"Folder of listing files to serve."_s, u"dir"_s);
    const QCommandLineOption weekOption(
        u"week"_s, u"Without --folder: any date of the week to serve (YYYY-MM-DD; default: this week)."_s, u"date"_s);
    const QCommandLineOption xmltvOption(
        u"xmltv"_s, u"Serve the week built from this XMLTV guide (plain or gzip) instead of a sample week."_s,
        u"file"_s);
    const QCommandLineOption zoneOption(
        u"tz"_s, u"With --xmltv: the IANA zone the listing files are written in (default: this machine's)."_s,
        u"zone"_s);
    const QCommandLineOption encodingOption(u"encoding"_s, u"Without --folder: utf-8 (default) or gb18030."_s,
                                            u"name"_s, u"utf-8"_s);
    const QCommandLineOption truncateOption(u"truncate-after"_s, u"Close after N body bytes."_s, u"n"_s);
    const QCommandLineOption noLengthOption(u"no-length"_s, u"Send no Content-Length."_s);
    const QCommandLineOption stallOption(u"stall-after"_s, u"Stop sending after N body bytes, keep the connection."_s,
                                         u"n"_s);
    const QCommandLineOption notFoundOption(u"not-found"_s, u"Answer 404 with an HTML body."_s);
    const QCommandLineOption archiveOption(u"archive"_s, u"Serve this file as the archive, as it is."_s, u"file"_s);
    const QCommandLineOption dripOption(u"drip-ms"_s, u"Send the body one byte per N milliseconds."_s, u"n"_s);
    const QCommandLineOption redirectLoopOption(u"redirect-loop"_s, u"Redirect every request to itself."_s);
    const QCommandLineOption announceOption(u"announce-length"_s,
                                            u"Announce a Content-Length of N and send zeros without end."_s, u"n"_s);
    const QCommandLineOption maxRequestsOption(u"max-requests"_s, u"Exit after answering N requests."_s, u"n"_s);
    const QCommandLineOption lifetimeOption(u"lifetime-ms"_s, u"Exit after this many milliseconds."_s, u"ms"_s);
    parser.addOptions({portOption, folderOption, weekOption, xmltvOption, zoneOption, encodingOption, truncateOption,
                       noLengthOption, stallOption, notFoundOption, archiveOption, dripOption, redirectLoopOption,
                       announceOption, maxRequestsOption, lifetimeOption});
    // process() handles --help and unknown options by ending the program itself, so the code below
    // sees only a command line that parsed.
    parser.process(app);

    QTextStream err(stderr);
    ServeOptions options;
    qint64 port = ScheduleServer::defaultPort;
    qint64 maxRequests = 0;
    qint64 lifetime = 0;
    qint64 drip = 0;
    // The checks stop at the first bad value. The port limit has to be tested before the cast to
    // quint16 further down, where 65536 would wrap to 0 and mean any free port.
    if (!readCount(parser, portOption, port) || port > 65535 ||
        !readCount(parser, truncateOption, options.truncateAfter) ||
        !readCount(parser, stallOption, options.stallAfter) || !readCount(parser, maxRequestsOption, maxRequests) ||
        !readCount(parser, lifetimeOption, lifetime) || !readCount(parser, dripOption, drip) ||
        !readCount(parser, announceOption, options.announcedLength)) {
        err << "qarlin-schedule-server: counts are whole numbers (port up to 65535)\n";
        return 2;
    }
    options.noLength = parser.isSet(noLengthOption);
    options.notFound = parser.isSet(notFoundOption);
    options.maxRequests = static_cast<int>(maxRequests);
    // Capped while still 64 bits wide, so a huge value becomes 60000 ms per byte instead of being
    // cut down by the cast. 0 leaves dripping off.
    options.dripMs = static_cast<int>(std::min<qint64>(drip, 60000));
    options.redirectLoop = parser.isSet(redirectLoopOption);

    // The folder to serve: given, or a sample week written for this run.
    QTemporaryDir scratch;
    QString folder = parser.value(folderOption);
    // The week is built only when neither a folder nor a ready archive is given. Otherwise --week,
    // --encoding, --xmltv and --tz are not even checked. An empty --folder counts as absent.
    if (folder.isEmpty() && !parser.isSet(archiveOption)) {
        QDate monday;
        if (parser.isSet(weekOption)) {
            const QDate date = QDate::fromString(parser.value(weekOption), u"yyyy-MM-dd"_s);
            if (!date.isValid()) {
                err << "qarlin-schedule-server: --week wants a date as YYYY-MM-DD\n";
                return 2;
            }
            // dayOfWeek() runs from 1 (Monday) to 7 (Sunday), so this steps back to the Monday of
            // the same week: Thursday 2011-04-14 gives 1 - 4 = -3 days, 2011-04-11, and Sunday
            // 2011-04-17 gives -6 days, the same Monday.
            monday = date.addDays(1 - date.dayOfWeek());
        } else {
            const qarlin::SystemClock clock;
            monday = qarlin::ScheduleStore(QString(), clock).currentMonday();
        }
        // Lower-cased so that "GB18030" is accepted too. The name is checked even with --xmltv,
        // though only the sample writer uses it.
        const QString encoding = parser.value(encodingOption).toLower();
        if (encoding != u"utf-8" && encoding != u"utf8" && encoding != u"gb18030") {
            err << "qarlin-schedule-server: --encoding is utf-8 or gb18030\n";
            return 2;
        }
        // This only names a path inside the temporary directory; the branches below create the
        // folder. It is removed when scratch is destroyed at the end of main.
        folder = scratch.filePath(u"week"_s);
        QString error;
        if (parser.isSet(xmltvOption)) {
            // The guide's programmes of that week in the listing files, in the zone the readers
            // use: XMLTV's times are absolute, a listing file's are local.
            QTimeZone zone = QTimeZone::systemTimeZone();
            if (parser.isSet(zoneOption)) {
                const std::optional<QTimeZone> named = qarlin::Settings::knownTimeZone(parser.value(zoneOption));
                if (!named) {
                    err << "qarlin-schedule-server: --tz wants an IANA zone name such as Asia/Shanghai, not \""
                        << parser.value(zoneOption) << "\"\n";
                    return 2;
                }
                zone = *named;
            }
            err << "qarlin-schedule-server: listing times are written in the zone " << zone.id() << '\n';
            // The stream buffers its text, so the flush shows the zone before the import starts.
            err.flush();
            const qarlin::ChannelCatalog catalog;
            qarlin::ChannelMapper mapper(catalog);
            qarlin::XmltvImport import(catalog, mapper, zone);
            // The order matters: the user's channel mapping is loaded before the guide is read,
            // and the folder exists before the week is written into it. The first failure skips
            // the rest. Only loadUserFile is handed error, so when that is empty the message takes
            // the importer's text.
            if (!mapper.loadUserFile(qarlin::ChannelMapper::defaultUserFile(), &error) ||
                !import.readFile(parser.value(xmltvOption)) || !QDir().mkpath(folder) ||
                !import.writeWeek(monday, folder)) {
                err << "qarlin-schedule-server: cannot serve " << parser.value(xmltvOption) << ": "
                    << (error.isEmpty() ? import.errorText() : error) << '\n';
                return 1;
            }
            // A guide without this week is a warning, not a failure: the folder has been written
            // and is still served.
            if (!import.report().weeks.contains(qarlin::ScheduleStore::weekKey(monday)))
                err << "qarlin-schedule-server: the guide has no programmes in the week "
                    << qarlin::ScheduleStore::weekKey(monday) << " (it covers " << import.report().weeks.join(u", "_s)
                    << "); serving its headers only\n";
        }
        // The seed repeats the constructor's default because the encoding argument comes after it.
        const SampleWeekWriter writer(monday, 20110411,
                                      encoding == u"gb18030" ? SampleWeekWriter::Encoding::Gb18030
                                                             : SampleWeekWriter::Encoding::Utf8);
        // With --xmltv, writeAll must not run, or sample listings would be written into the folder
        // that already holds the guide's week.
        if (!scratch.isValid() || (!parser.isSet(xmltvOption) && !writer.writeAll(folder, &error))) {
            err << "qarlin-schedule-server: cannot write the sample week: " << error << '\n';
            return 1;
        }
    }
    QString error;
    if (parser.isSet(archiveOption)) {
        QFile given(parser.value(archiveOption));
        if (!given.open(QIODevice::ReadOnly)) {
            err << "qarlin-schedule-server: cannot read " << given.fileName() << '\n';
            return 1;
        }
        options.archive = given.readAll();
    } else {
        options.archive = ScheduleArchiveBuilder::buildInMemory(folder, &error);
    }
    // An empty result from the builder means failure, with the reason in error. A file given with
    // --archive is served as it is, so an empty one is allowed.
    if (options.archive.isEmpty() && !parser.isSet(archiveOption)) {
        err << "qarlin-schedule-server: " << error << '\n';
        return 1;
    }

    // The server takes the options by value, so the archive and every fault setting must be in
    // place by now.
    ScheduleServer server(options);
    if (!server.listen(static_cast<quint16>(port))) {
        err << "qarlin-schedule-server: cannot listen on 127.0.0.1:" << port << ": " << server.errorString() << '\n';
        return 1;
    }
    // Without --max-requests or --lifetime-ms nothing here ends the event loop, and the server
    // runs until the process is stopped.
    QObject::connect(&server, &ScheduleServer::finished, &app, &QCoreApplication::quit);
    if (lifetime > 0)
        QTimer::singleShot(std::chrono::milliseconds(lifetime), &app, &QCoreApplication::quit);
    // Printed after listen() so that with --port 0 the address shows the port really chosen.
    // Qt::endl flushes, so a script reading the output through a pipe gets the line at once. The
    // size is that of the whole archive, whatever faults are set.
    QTextStream(stdout) << "serving " << server.url() << " (" << options.archive.size() << " bytes)" << Qt::endl;
    return app.exec();
}
