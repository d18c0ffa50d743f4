#include "cli/ImportCommand.h"

#include "cli/CliText.h"
#include "cli/DownloadFailureText.h"
#include "cli/ExitCode.h"
#include "cli/FollowReport.h"
#include "cli/Session.h"
#include "core/platform/PrivateFolder.h"
#include "core/platform/Settings.h"
#include "core/update/HttpDownloader.h"
#include "core/xmltv/ChannelMapper.h"
#include "core/xmltv/XmltvImport.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace qarlin::cli {

namespace {

const QString mapOption = u"map"_s;
const QString proxyOption = u"proxy"_s;

// A real guide is 50–200 MB uncompressed; more than this is no guide (with or without a length).
constexpr std::uint64_t maxGuideBytes = 1024ULL * 1024 * 1024;

// Runs the main thread's events until the one download of a guide is over: its terminal
// report, made on the downloader's worker, reaches this thread queued.
class DownloadWait final {
public:
    void report(DownloadEventKind kind, std::uint64_t received, std::uint64_t total, bool failed) {
        if (kind != ProgressEvent || (!failed && received != total))
            return;
        QMetaObject::invokeMethod(
            &m_loop,
            [this, failed] {
                m_ok = !failed;
                m_loop.quit();
            },
            Qt::QueuedConnection);
    }
    bool wait() {
        m_loop.exec();
        return m_ok;
    }

private:
    QEventLoop m_loop;
    bool m_ok = false;
};

bool isWebAddress(const QString& text) {
    return text.startsWith(u"http://", Qt::CaseInsensitive) || text.startsWith(u"https://", Qt::CaseInsensitive);
}

// Fetches the guide into the data folder's private temporary folder; the path, or empty after
// saying why, with what each attempt met as `update` tells it.
QString download(const Session& session, const QString& url, const QString& proxy) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty()) {
        session.console().error(CliText::tr("\"%1\" is no http(s) address.").arg(url));
        return {};
    }
    const QString temporary = session.dataFolder() + u"/tmp"_s;
    QString error;
    if (!QDir().mkpath(session.dataFolder()))
        error = CliText::tr("cannot create the data folder %1").arg(session.dataFolder());
    else
        PrivateFolder::ensure(temporary, &error);
    if (!error.isEmpty()) {
        session.console().error(CliText::tr("cannot download the guide: %1.").arg(error));
        return {};
    }
    // A name of this run's own: another import beside it must neither remove nor read its bytes.
    QByteArray pattern = QFile::encodeName(temporary + u"/xmltv-guide-XXXXXX"_s);
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        session.console().error(
            CliText::tr("cannot download the guide: %1.").arg(QString::fromLocal8Bit(std::strerror(errno))));
        return {};
    }
    ::close(fd);
    const QString path = QFile::decodeName(pattern);
    DownloadOptions options;
    options.carrierProxy = proxy;
    options.maxBytes = maxGuideBytes;
    // A guide is often sent chunked: without a length it is taken up to the cap.
    options.lengthRequired = false;
    DownloadWait wait;
    HttpDownloader downloader(options);
    downloader.setCallback([&wait](DownloadEventKind kind, std::uint64_t received, std::uint64_t total, bool failed,
                                   QStringView) { wait.report(kind, received, total, failed); });
    const bool started = downloader.startDownload(url, path);
    if (!started || !wait.wait()) {
        const Console& console = session.console();
        console.error(CliText::tr("cannot download the guide from %1.").arg(url));
        const DownloadFailureText::Download download{url, path, DownloadFailureText::Download::Subject::Guide,
                                                     maxGuideBytes};
        // The worker's reports are over once the wait is: its attempts are complete.
        for (const QString& line : DownloadFailureText::describe(download, downloader.attempts()))
            console.note(line);
        if (const QString cause = DownloadFailureText::startCause(downloader.startProblem()); !cause.isEmpty())
            console.note(cause);
        QFile::remove(path);
        return {};
    }
    return path;
}

QJsonObject reportJson(const ImportReport& report) {
    QJsonArray fed;
    for (const ImportReport::Feed& feed : report.fed)
        fed.append(QJsonObject{{u"channel"_s, feed.catalogName},
                               {u"xmltvId"_s, feed.xmltvId},
                               {u"xmltvName"_s, feed.xmltvName},
                               {u"programmes"_s, feed.programmes}});
    QJsonArray unused;
    for (const ImportReport::Unused& channel : report.unused)
        unused.append(QJsonObject{{u"xmltvId"_s, channel.xmltvId},
                                  {u"xmltvName"_s, channel.xmltvName},
                                  {u"reason"_s, channel.reason},
                                  {u"programmes"_s, channel.programmes}});
    return QJsonObject{
        {u"weeks"_s, QJsonArray::fromStringList(report.weeks)},
        {u"fed"_s, fed},
        {u"empty"_s, QJsonArray::fromStringList(report.emptyChannels)},
        {u"unused"_s, unused},
        {u"duplicates"_s, report.duplicates},
    };
}

void printReport(const Console& console, const ImportReport& report) {
    int width = 0;
    for (const ImportReport::Feed& feed : report.fed)
        width = std::max(width, Console::displayWidth(feed.catalogName));
    for (const ImportReport::Feed& feed : report.fed)
        console.line(CliText::tr("%1  ← %2 \"%3\": %n programme(s)", nullptr, feed.programmes)
                         .arg(Console::padded(feed.catalogName, width), feed.xmltvId, feed.xmltvName));
    console.line(CliText::tr("catalog channels left empty (%1): %2")
                     .arg(QString::number(report.emptyChannels.size()), report.emptyChannels.join(u", "_s)));
    console.line(CliText::tr("XMLTV channels that fed none (%1):").arg(report.unused.size()));
    for (const ImportReport::Unused& channel : report.unused)
        console.line(u"  "_s + CliText::tr("%1 \"%2\": %3 (%n programme(s))", nullptr, channel.programmes)
                                   .arg(channel.xmltvId, channel.xmltvName, channel.reason));
    if (report.duplicates > 0)
        console.line(
            CliText::tr("%n repeated programme(s) (same channel and start) dropped", nullptr, report.duplicates));
}

int runImport(Session& session, const CommandLine& commandLine) {
    const Console& console = session.console();
    const QString source = commandLine.arguments().at(0);
    ChannelMapper mapper(session.catalog());
    QString error;
    const QString mapFile =
        commandLine.isSet(mapOption) ? commandLine.value(mapOption) : ChannelMapper::defaultUserFile();
    if (commandLine.isSet(mapOption) && !QFile::exists(mapFile)) {
        console.error(CliText::tr("the mapping file %1 does not exist.").arg(mapFile));
        return exitUsage;
    }
    if (!mapper.loadUserFile(mapFile, &error)) {
        console.error(error);
        return exitUsage;
    }

    QString path = source;
    const bool web = isWebAddress(source);
    if (web) {
        const QString proxy =
            commandLine.isSet(proxyOption) ? commandLine.value(proxyOption) : session.settings().carrierProxy();
        path = download(session, source, proxy);
        if (path.isEmpty())
            return exitFailed;
    } else if (commandLine.isSet(proxyOption)) {
        console.error(CliText::tr("--proxy goes with an http(s) address only."));
        return exitUsage;
    }

    XmltvImport import(session.catalog(), mapper, session.clock().timeZone());
    const bool read = import.readFile(path);
    if (web)
        QFile::remove(path);
    if (!read) {
        console.error(CliText::tr("cannot import %1: %2; nothing was installed.").arg(source, import.errorText()));
        return exitFailed;
    }
    if (!import.anyMapped()) {
        if (console.json())
            console.document(reportJson(import.report()));
        else
            printReport(console, import.report());
        console.error(CliText::tr("no channel of %1 maps to a catalog channel; nothing was installed (map them in %2).")
                          .arg(source, mapFile));
        return exitFailed;
    }
    if (!session.lockForWriting())
        return exitFailed;
    // The titles of the single bookings are on the rows of the installed week the import may replace.
    const BookingFollower held = session.holdBookings();
    if (!import.install(session.store())) {
        console.error(import.errorText() + u'.');
        return exitFailed;
    }
    BookingFollower::Outcome followed;
    bool saved = true;
    if (!held.held().empty() && import.report().weeks.contains(held.weekKey())) {
        session.loadBookingsAndListings();
        saved = session.followBookings(held, followed);
    }
    session.unlockWriting();
    if (console.json()) {
        QJsonObject document = reportJson(import.report());
        FollowReport::addTo(document, followed);
        console.document(document);
    } else {
        printReport(console, import.report());
        const QStringList& weeks = import.report().weeks;
        console.line(
            CliText::tr("installed the week(s) %1", nullptr, static_cast<int>(weeks.size())).arg(weeks.join(u", "_s)));
        FollowReport::print(console, followed);
    }
    return saved ? exitOk : exitFailed;
}

} // namespace

Command importCommand() {
    return Command{
        .name = u"import"_s,
        .synopsis = u"import FILE|URL [--map FILE] [--proxy HOST]"_s,
        .summary = CliText::tr("Convert an XMLTV guide (plain or gzip) into listing weeks and install them."),
        .options = {QCommandLineOption(mapOption,
                                       CliText::tr("Channel mapping file, lines \"XMLTV id or name = catalog channel\" "
                                                   "(default: xmltv-channels.ini in the settings folder)."),
                                       u"FILE"_s),
                    QCommandLineOption(
                        proxyOption,
                        CliText::tr("The proxy for an http(s) address (default: the CarrierProxy setting)."),
                        u"HOST"_s)},
        .minArguments = 1,
        .maxArguments = 1,
        .run = runImport,
        .writesData = alwaysWritesData,
    };
}

} // namespace qarlin::cli
