/*
 * Brings an XMLTV guide from a file or a web address into the store as listing weeks. runImport
 * loads the channel mapping, downloads the guide if need be, and may first scan it to add channels
 * to the user's list, in which case the real reading uses a catalog and mapper that know them.
 * Only then does it take the write lock, note the single bookings, install the weeks and let the
 * bookings follow their programmes. A download is a temporary file that has to be removed on each
 * way out, and the report comes after the lock is released.
 */
#include "cli/ImportCommand.h"

#include "cli/CliText.h"
#include "cli/ExitCode.h"
#include "cli/FollowReport.h"
#include "cli/Session.h"
#include "core/platform/PrivateFolder.h"
#include "core/platform/Settings.h"
#include "core/update/DownloadFailureText.h"
#include "core/update/HttpDownloader.h"
#include "core/xmltv/ChannelMapper.h"
#include "core/xmltv/XmltvImport.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numeric>
#include <optional>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace qarlin::cli {

namespace {

const QString mapOption = u"map"_s;
const QString proxyOption = u"proxy"_s;
const QString addChannelsOption = u"add-channels"_s;
const QString channelOption = u"channel"_s;

// A real guide is 50–200 MB uncompressed; more than this is no guide (with or without a length).
constexpr std::uint64_t maxGuideBytes = 1024ULL * 1024 * 1024;

// Runs the main thread's events until the one download of a guide is over: its terminal
// report, made on the downloader's worker, reaches this thread as a queued signal.
class DownloadWait final : public QObject {
    Q_OBJECT

public:
    // report() emits on the worker, while the queued connection runs this function in the thread
    // of m_loop, so m_ok is touched by one thread only. Queuing also covers a download that ends
    // before wait() is entered: the event stays pending until the loop runs, whereas a direct
    // quit() before exec() would be lost.
    DownloadWait() {
        connect(
            this, &DownloadWait::ended, &m_loop,
            [this](bool ok) {
                m_ok = ok;
                m_loop.quit();
            },
            Qt::QueuedConnection);
    }
    // On the downloader's worker.
    void report(DownloadEventKind kind, std::uint64_t received, std::uint64_t total, bool failed) {
        // A report of 300 out of 1000 bytes emits nothing, 1000 out of 1000 ends the wait with
        // true, and a failed one ends it with false whatever the counts.
        if (kind == ProgressEvent && (failed || received == total))
            Q_EMIT ended(!failed);
    }
    bool wait() {
        m_loop.exec();
        return m_ok;
    }

Q_SIGNALS:
    void ended(bool ok);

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
    // StrictMode rejects a malformed address instead of repairing it. The host is checked as well,
    // since a URL can be valid without one.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty()) {
        session.console().error(CliText::tr("\"%1\" is no http(s) address.").arg(url));
        return {};
    }
    const QString temporary = session.dataFolder() + u"/tmp"_s;
    // An empty text means that both folders are ready: the steps below report a failure through
    // it, and nothing else is checked.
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
    // Creates the file and writes the chosen name over the X's in pattern, in place, so pattern
    // holds the real path afterwards.
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        session.console().error(
            CliText::tr("cannot download the guide: %1.").arg(QString::fromLocal8Bit(std::strerror(errno))));
        return {};
    }
    ::close(fd);
    // From here on the file exists. It is removed below on failure; on success the caller receives
    // the path and with it the duty to remove the file.
    const QString path = QFile::decodeName(pattern);
    DownloadOptions options;
    options.carrierProxy = proxy;
    options.maxBytes = maxGuideBytes;
    // A guide is often sent chunked: without a length it is taken up to the cap.
    options.lengthRequired = false;
    // Declared before the downloader and so destroyed after it, because the callback holds a
    // reference to this object.
    DownloadWait wait;
    HttpDownloader downloader(options);
    downloader.setCallback([&wait](DownloadEventKind kind, std::uint64_t received, std::uint64_t total, bool failed,
                                   QStringView) { wait.report(kind, received, total, failed); });
    const bool started = downloader.startDownload(url, path);
    // The order matters: when the download did not start, no final report would come to end the
    // loop, so wait() must not be entered.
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
        // mkstemp has already created the file, so it is removed even when no byte arrived.
        QFile::remove(path);
        return {};
    }
    return path;
}

// Each empty channel with the XMLTV names nearest to it, for those that have any.
QJsonObject nearestJson(const ImportReport& report) {
    QJsonObject nearest;
    // The two lists belong together by index. Stopping at the shorter one lets a report with fewer
    // nearest names, or none, pass without reading beyond its end.
    for (qsizetype i = 0; i < report.emptyChannels.size() && i < report.nearestNames.size(); ++i)
        if (!report.nearestNames[i].isEmpty())
            nearest.insert(report.emptyChannels[i], QJsonArray::fromStringList(report.nearestNames[i]));
    return nearest;
}

// The JSON form of the report, used both after an installation and when no channel could be
// mapped. The keys are present even when their lists are empty.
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
        {u"nearest"_s, nearestJson(report)},
        {u"unused"_s, unused},
        {u"duplicates"_s, report.duplicates},
    };
}

void printReport(const Console& console, const ImportReport& report) {
    // A first pass finds the widest name in terminal columns, not characters: beside 东方卫视, which
    // takes eight, CCTV-1 takes six and is padded with two blanks.
    int width = 0;
    for (const ImportReport::Feed& feed : report.fed)
        width = std::max(width, Console::displayWidth(feed.catalogName));
    // The three texts go into one arg() call, which replaces the markers in a single pass; a "%2"
    // inside a guide's channel name is thus not taken for a marker.
    for (const ImportReport::Feed& feed : report.fed)
        console.line(CliText::tr("%1  ← %2 \"%3\": %n programme(s)", nullptr, feed.programmes)
                         .arg(Console::padded(feed.catalogName, width), feed.xmltvId, feed.xmltvName));
    // The count is made a string so that it can share one arg() call with the names, for the same
    // reason as above.
    console.line(CliText::tr("catalog channels left empty (%1): %2")
                     .arg(QString::number(report.emptyChannels.size()), report.emptyChannels.join(u", "_s)));
    for (qsizetype i = 0; i < report.emptyChannels.size() && i < report.nearestNames.size(); ++i)
        if (!report.nearestNames[i].isEmpty())
            console.line(u"  "_s + CliText::tr("%1: nearest XMLTV names %2 (a map line \"NAME = %1\" feeds it)")
                                       .arg(report.emptyChannels[i], report.nearestNames[i].join(u", "_s)));
    console.line(CliText::tr("XMLTV channels that fed none (%1):").arg(report.unused.size()));
    for (const ImportReport::Unused& channel : report.unused)
        console.line(u"  "_s + CliText::tr("%1 \"%2\": %3 (%n programme(s))", nullptr, channel.programmes)
                                   .arg(channel.xmltvId, channel.xmltvName, channel.reason));
    if (report.duplicates > 0)
        console.line(
            CliText::tr("%n repeated programme(s) (same channel and start) dropped", nullptr, report.duplicates));
}

// The channels an import adds to the user's list, and what it left out.
struct AddedChannels {
    QStringList added;
    QStringList refused; // "name: why"
};

// Adds the guide's channels that no catalog channel matches (only those named by --channel when
// any are) to `file`; false after saying why when a named one is not such a channel of the guide.
bool addGuideChannels(const Console& console, const ImportReport& scanned, const QStringList& wanted,
                      UserChannelFile& file, AddedChannels& result) {
    // The --channel names that met a channel of the guide, as the user typed them. Its last entry
    // gives the rank of the current channel, and the whole list shows afterwards which names met
    // nothing.
    QStringList found;
    // One channel per name without its quality suffix ("东方卫视 HD" is 东方卫视, which the import
    // then maps it to); the plain name stands when the guide has it, else the first.
    QStringList bases;
    // bases, names and ranks grow together, and one index stands for the same channel in all
    // three.
    QStringList names;
    QList<int> ranks; // the place among --channel names: the list takes them in that order
    for (const ImportReport::Unused& channel : scanned.unused) {
        // Channels unused for another reason than a missing match are passed over, as are those
        // that would bring no programmes.
        if (!channel.unmatched || channel.programmes == 0)
            continue;
        const QString name = channel.xmltvName.isEmpty() ? channel.xmltvId : channel.xmltvName;
        QString shown = name;
        if (!wanted.isEmpty()) {
            // The name as the user wrote it is the channel's; the import matches the guide's to it.
            const auto named = std::find_if(wanted.begin(), wanted.end(), [&](const QString& want) {
                // A wanted name matches by its base name or by being exactly the XMLTV id.
                return ChannelMapper::baseName(want) == ChannelMapper::baseName(name) || want == channel.xmltvId;
            });
            if (named == wanted.end())
                continue;
            found.append(*named);
            // When the user gave the id, the guide's own name is kept, so the list does not get an
            // id where a display name exists.
            if (*named != channel.xmltvId)
                shown = *named;
        }
        const QString base = ChannelMapper::baseName(shown);
        const qsizetype known = bases.indexOf(base);
        // If "东方卫视 HD" comes first it is entered under the base 东方卫视; a later plain 东方卫视 then
        // takes its place in names, keeping position and rank. Further variants change nothing.
        if (known < 0) {
            bases.append(base);
            names.append(shown);
            // With --channel B --channel A and a guide that lists A before B, A gets rank 1 and B
            // rank 0, so B is added first. Without --channel all ranks are 0.
            ranks.append(wanted.isEmpty() ? 0 : static_cast<int>(wanted.indexOf(found.constLast())));
        } else if (ChannelMapper::normalise(shown) == base && ChannelMapper::normalise(names[known]) != base) {
            names[known] = shown;
        }
    }
    // This check runs before the first file.add, so one missing name leaves the channel file's
    // object without additions.
    for (const QString& want : wanted)
        if (!found.contains(want)) {
            console.error(CliText::tr("the guide has no channel \"%1\" with programmes that no catalog channel "
                                      "matches; nothing was added or installed.")
                              .arg(want));
            return false;
        }
    // Positions are sorted rather than names, so the parallel lists stay aligned. The stable sort
    // keeps the guide's order among equal ranks, which is the whole order when no channel was
    // named.
    std::vector<qsizetype> order(static_cast<std::size_t>(names.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return ranks[a] < ranks[b]; });
    for (const qsizetype i : order) {
        const QString& name = names[i];
        // A refused name does not stop the rest: it is reported with its reason, and the import
        // goes on with those that were added.
        if (file.add(name))
            result.added.append(name);
        else
            result.refused.append(name + u": "_s + file.errorText());
    }
    return true;
}

void printAdded(const Console& console, const AddedChannels& channels, const QString& file) {
    console.line(CliText::tr("added to %1 (%2): %3")
                     .arg(file, QString::number(channels.added.size()), channels.added.join(u", "_s)));
    for (const QString& refused : channels.refused)
        console.line(u"  "_s + CliText::tr("not added: %1").arg(refused));
}

int runImport(Session& session, const CommandLine& commandLine) {
    const Console& console = session.console();
    // The command takes exactly one argument (see importCommand), so at(0) has an element to
    // return.
    const QString source = commandLine.arguments().at(0);
    ChannelMapper mapper(session.catalog());
    QString error;
    const QString mapFile =
        commandLine.isSet(mapOption) ? commandLine.value(mapOption) : ChannelMapper::defaultUserFile();
    // Only a file named with --map has to exist. The default path is not checked here, so that a
    // user without one does not get this error.
    if (commandLine.isSet(mapOption) && !QFile::exists(mapFile)) {
        console.error(CliText::tr("the mapping file %1 does not exist.").arg(mapFile));
        return exitUsage;
    }
    // The mapping is loaded before any download, so a faulty file is reported without fetching a
    // large guide first.
    if (!mapper.loadUserFile(mapFile, &error)) {
        console.error(error);
        return exitUsage;
    }

    // What is read from disk: the source itself, or the temporary file of a download. Messages and
    // the installation go on using source, the name the user knows.
    QString path = source;
    const bool web = isWebAddress(source);
    if (web) {
        // isSet decides, not the value, so --proxy takes precedence over the setting even when its
        // value is empty.
        const QString proxy =
            commandLine.isSet(proxyOption) ? commandLine.value(proxyOption) : session.settings().carrierProxy();
        path = download(session, source, proxy);
        if (path.isEmpty())
            return exitFailed;
    } else if (commandLine.isSet(proxyOption)) {
        console.error(CliText::tr("--proxy goes with an http(s) address only."));
        return exitUsage;
    }

    // With channels to add, a first reading finds them; the channel list is written, and the
    // guide read again into the catalog that holds them.
    const ChannelCatalog* catalog = &session.catalog();
    // catalog and importMapper start at the session's pair and are later switched together, since
    // a mapper belongs to the catalog it was built on.
    const ChannelMapper* importMapper = &mapper;
    // These own the grown pair until the function ends. The mapper is declared second and so
    // destroyed first, before the catalog it was built from.
    std::unique_ptr<ChannelCatalog> grownCatalog;
    std::unique_ptr<ChannelMapper> grownMapper;
    std::optional<AddedChannels> added;
    // To be called on each return between here and the end of the last reading. It acts on a
    // download only, so a guide the user keeps on disk is not deleted.
    const auto removeDownload = [&] {
        if (web)
            QFile::remove(path);
    };
    if (commandLine.isSet(addChannelsOption) || commandLine.isSet(channelOption)) {
        UserChannelFile file = session.userChannelFile();
        if (!file.problems().isEmpty()) {
            removeDownload();
            console.error(CliText::tr("%1 has lines that cannot be used; mend them before channels are added to it.")
                              .arg(file.path()));
            return exitFailed;
        }
        // This reading serves only its report: the unmatched channels in it are the candidates to
        // add, and nothing is installed from it.
        XmltvImport scan(*catalog, mapper, session.clock().timeZone());
        if (!scan.readFile(path)) {
            removeDownload();
            console.error(CliText::tr("cannot import %1: %2; nothing was installed.").arg(source, scan.errorText()));
            return exitFailed;
        }
        // Set as soon as channels were asked for, even if none is added in the end; the output
        // below uses it to decide whether to speak of additions.
        added.emplace();
        if (!addGuideChannels(console, scan.report(), commandLine.values(channelOption), file, *added)) {
            removeDownload();
            return exitUsage;
        }
        // When each candidate was refused, or there was none, the list is not rewritten and the
        // import continues with the session's catalog.
        if (!added->added.isEmpty()) {
            if (!session.lockForWriting()) {
                removeDownload();
                return exitFailed;
            }
            if (!file.write()) {
                removeDownload();
                console.error(CliText::tr("cannot add the channels: %1; nothing was installed.").arg(file.errorText()));
                return exitFailed;
            }
            // Built from the file object just written, so the second reading sees the new channels
            // while the session's own catalog stays as it was.
            grownCatalog = std::make_unique<ChannelCatalog>(file.channels());
            grownMapper = std::make_unique<ChannelMapper>(*grownCatalog);
            // The new mapper starts without the user's lines, so the same file is loaded again,
            // now against a catalog in which its lines can also name the added channels.
            if (!grownMapper->loadUserFile(mapFile, &error)) {
                removeDownload();
                console.error(error);
                return exitUsage;
            }
            catalog = grownCatalog.get();
            importMapper = grownMapper.get();
        }
    }

    XmltvImport import(*catalog, *importMapper, session.clock().timeZone());
    // The result is kept so that the download can be removed once for both outcomes; nothing below
    // reads path again.
    const bool read = import.readFile(path);
    removeDownload();
    if (!read) {
        console.error(CliText::tr("cannot import %1: %2; nothing was installed.").arg(source, import.errorText()));
        return exitFailed;
    }
    // The report is printed although the run fails, because it holds the names needed to write map
    // lines. Under JSON it counts as the run's document, so Console::finish adds no error document
    // after it.
    if (!import.anyMapped()) {
        if (console.json())
            console.document(reportJson(import.report()));
        else
            printReport(console, import.report());
        console.error(CliText::tr("no channel of %1 maps to a catalog channel; nothing was installed (map them in %2).")
                          .arg(source, mapFile));
        return exitFailed;
    }
    // Reading and mapping are complete by now, so the guide is not parsed while other writers wait
    // for the lock.
    if (!session.lockForWriting())
        return exitFailed;
    // The titles of the single bookings are on the rows of the installed week the import may replace.
    const BookingFollower held = session.holdBookings();
    // A file is recorded by its absolute path, which still names it when the working folder is
    // another; an address is recorded as typed.
    if (!import.install(session.store(), web ? source : QFileInfo(source).absoluteFilePath(),
                        session.clock().nowSecs())) {
        console.error(import.errorText() + u'.');
        return exitFailed;
    }
    BookingFollower::Outcome followed;
    bool saved = true;
    // Bookings are followed only if there are some and their week is among the imported ones.
    // Otherwise followed stays empty and saved stays true.
    if (!held.held().empty() && import.report().weeks.contains(held.weekKey())) {
        // The listings are loaded again so that followBookings sees the new rows, while held still
        // carries what was noted before the installation.
        session.loadBookingsAndListings();
        saved = session.followBookings(held, followed);
    }
    // Released before printing, so a slow reader of stdout does not keep other writers waiting.
    session.unlockWriting();
    if (console.json()) {
        QJsonObject document = reportJson(import.report());
        FollowReport::addTo(document, followed);
        // "added" and "notAdded" appear only when channels were asked for, unlike "followed" and
        // "lost", which are part of each successful document.
        if (added) {
            document.insert(u"added"_s, QJsonArray::fromStringList(added->added));
            document.insert(u"notAdded"_s, QJsonArray::fromStringList(added->refused));
        }
        console.document(document);
    } else {
        if (added)
            printAdded(console, *added, session.userChannelFile().path());
        printReport(console, import.report());
        const QStringList& weeks = import.report().weeks;
        console.line(
            CliText::tr("installed the week(s) %1", nullptr, static_cast<int>(weeks.size())).arg(weeks.join(u", "_s)));
        FollowReport::print(console, followed);
    }
    // The weeks are installed by now in either case; the failure status tells that the changed
    // bookings could not be saved.
    return saved ? exitOk : exitFailed;
}

} // namespace

Command importCommand() {
    return Command{
        .name = u"import"_s,
        .synopsis = u"import FILE|URL [--map FILE] [--proxy HOST] [--add-channels] [--channel NAME]..."_s,
        .summary = CliText::tr("Convert an XMLTV guide (plain or gzip) into listing weeks and install them."),
        .options = {QCommandLineOption(mapOption,
                                       CliText::tr("Channel mapping file, lines \"XMLTV id or name = catalog channel\" "
                                                   "(default: xmltv-channels.ini in the settings folder)."),
                                       u"FILE"_s),
                    QCommandLineOption(
                        proxyOption,
                        CliText::tr("The proxy for an http(s) address (default: the CarrierProxy setting)."),
                        u"HOST"_s),
                    QCommandLineOption(addChannelsOption,
                                       CliText::tr("Add every channel of the guide that no catalog channel matches "
                                                   "to your own channels (channels.ini in the settings folder), "
                                                   "then import.")),
                    QCommandLineOption(channelOption,
                                       CliText::tr("Add only this channel of the guide (its display name or id); "
                                                   "repeatable."),
                                       u"NAME"_s)},
        .minArguments = 1,
        .maxArguments = 1,
        .run = runImport,
        .writesData = alwaysWritesData,
    };
}

} // namespace qarlin::cli

#include "ImportCommand.moc"
