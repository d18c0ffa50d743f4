#include "cli/ImportCommand.h"

#include "cli/ExitCode.h"
#include "cli/Session.h"
#include "core/platform/Settings.h"
#include "core/update/HttpDownloader.h"
#include "core/xmltv/ChannelMapper.h"
#include "core/xmltv/XmltvImport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

#include <condition_variable>
#include <mutex>

using namespace Qt::StringLiterals;

namespace qarlin::cli {

namespace {

const QString mapOption = u"map"_s;
const QString proxyOption = u"proxy"_s;

// A real guide is 50–200 MB uncompressed; more than this is no guide.
constexpr std::uint64_t maxGuideBytes = 1024ULL * 1024 * 1024;

// Waits for the one download of a guide.
class DownloadWait final {
public:
    static void report(DownloadEventKind kind, std::uint64_t received, std::uint64_t total, bool failed,
                       QStringView text, void* userData) {
        (void)text;
        auto* self = static_cast<DownloadWait*>(userData);
        if (kind != ProgressEvent || (!failed && received != total))
            return;
        {
            const std::lock_guard guard(self->m_mutex);
            self->m_done = true;
            self->m_ok = !failed;
        }
        self->m_changed.notify_all();
    }
    bool wait() {
        std::unique_lock guard(m_mutex);
        m_changed.wait(guard, [this] { return m_done; });
        return m_ok;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
    bool m_ok = false;
};

bool isWebAddress(const QString& text) {
    return text.startsWith(u"http://", Qt::CaseInsensitive) || text.startsWith(u"https://", Qt::CaseInsensitive);
}

// Fetches the guide into the data folder's private temporary folder; the path, or empty after
// saying why.
QString download(const Session& session, const QString& url, const QString& proxy) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty()) {
        session.console().error(u"\""_s + url + u"\" is no http(s) address."_s);
        return {};
    }
    const QString temporary = session.dataFolder() + u"/tmp"_s;
    if (!QDir().mkpath(temporary))
        return {};
    QFile::setPermissions(temporary, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString path = temporary + u"/xmltv-guide"_s;
    DownloadOptions options;
    options.carrierProxy = proxy;
    options.maxBytes = maxGuideBytes;
    DownloadWait wait;
    HttpDownloader downloader(options);
    downloader.setCallback(&DownloadWait::report, &wait);
    if (!downloader.startDownload(url, path) || !wait.wait()) {
        session.console().error(u"cannot download the guide from "_s + url + u'.');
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
        console.line(Console::padded(feed.catalogName, width) + u"  ← "_s + feed.xmltvId + u" \""_s + feed.xmltvName +
                     u"\": "_s + QString::number(feed.programmes) + u" programmes"_s);
    console.line(u"catalog channels left empty ("_s + QString::number(report.emptyChannels.size()) + u"): "_s +
                 report.emptyChannels.join(u", "_s));
    console.line(u"XMLTV channels that fed none ("_s + QString::number(report.unused.size()) + u"):"_s);
    for (const ImportReport::Unused& channel : report.unused)
        console.line(u"  "_s + channel.xmltvId + u" \""_s + channel.xmltvName + u"\": "_s + channel.reason + u" ("_s +
                     QString::number(channel.programmes) + u" programmes)"_s);
    if (report.duplicates > 0)
        console.line(QString::number(report.duplicates) + u" repeated programmes (same channel and start) dropped"_s);
}

int runImport(Session& session, const CommandLine& commandLine) {
    const Console& console = session.console();
    const QString source = commandLine.arguments().at(0);
    ChannelMapper mapper(session.catalog());
    QString error;
    const QString mapFile =
        commandLine.isSet(mapOption) ? commandLine.value(mapOption) : ChannelMapper::defaultUserFile();
    if (commandLine.isSet(mapOption) && !QFile::exists(mapFile)) {
        console.error(u"the mapping file "_s + mapFile + u" does not exist."_s);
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
        console.error(u"--proxy goes with an http(s) address only."_s);
        return exitUsage;
    }

    XmltvImport import(session.catalog(), mapper, session.clock().timeZone());
    const bool read = import.readFile(path);
    if (web)
        QFile::remove(path);
    if (!read) {
        console.error(u"cannot import "_s + source + u": "_s + import.errorText() + u"; nothing was installed."_s);
        return exitFailed;
    }
    if (!import.anyMapped()) {
        if (console.json())
            console.document(reportJson(import.report()));
        else
            printReport(console, import.report());
        console.error(u"no channel of "_s + source +
                      u" maps to a catalog channel; nothing was installed (map them in "_s + mapFile + u")."_s);
        return exitFailed;
    }
    if (!session.lockForWriting())
        return exitFailed;
    const bool installed = import.install(session.store());
    session.unlockWriting();
    if (!installed) {
        console.error(import.errorText() + u'.');
        return exitFailed;
    }
    if (console.json()) {
        console.document(reportJson(import.report()));
    } else {
        printReport(console, import.report());
        console.line(u"installed the week"_s + (import.report().weeks.size() > 1 ? u"s "_s : u" "_s) +
                     import.report().weeks.join(u", "_s));
    }
    return exitOk;
}

} // namespace

Command importCommand() {
    return Command{
        u"import"_s,
        u"import FILE|URL [--map FILE] [--proxy HOST]"_s,
        u"Convert an XMLTV guide (plain or gzip) into listing weeks and install them."_s,
        {QCommandLineOption(mapOption,
                            u"Channel mapping file, lines \"XMLTV id or name = catalog channel\" (default: "
                            u"xmltv-channels.ini in the settings folder)."_s,
                            u"FILE"_s),
         QCommandLineOption(proxyOption, u"The proxy for an http(s) address (default: the CarrierProxy setting)."_s,
                            u"HOST"_s)},
        1,
        1,
        false,
        runImport,
    };
}

} // namespace qarlin::cli
