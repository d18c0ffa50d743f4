#include "cli/UpdateCommand.h"

#include "cli/CliText.h"
#include "cli/ExitCode.h"
#include "cli/FollowReport.h"
#include "cli/Session.h"
#include "cli/UpdateProgress.h"
#include "core/platform/InstanceLock.h"
#include "core/platform/Settings.h"
#include "core/update/DownloadFailureText.h"
#include "core/update/UpdateService.h"
#include "core/xmltv/XmltvGuideInstaller.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonObject>
#include <QUrl>

#include <optional>

using namespace Qt::StringLiterals;

namespace qarlin::cli {

namespace {

const QString urlOption = u"url"_s;
const QString proxyOption = u"proxy"_s;
const QString reloadOnlyOption = u"reload-only"_s;
const QString quietOption = u"quiet"_s;

// What the command line asks of one update.
struct UpdateRequest {
    QString url;
    QString guide; // the XmltvSource imported instead of the archive; empty: the archive at url
    QString mapFile;
    QString proxy;
    bool download = true;
    bool quiet = false;
};

// The request the options make, or nothing once the usage error has been said.
std::optional<UpdateRequest> readRequest(Session& session, const CommandLine& commandLine) {
    const Console& console = session.console();
    const Settings& settings = session.settings();
    UpdateRequest request;
    request.download = !commandLine.isSet(reloadOnlyOption);
    request.quiet = commandLine.isSet(quietOption);
    request.url = commandLine.isSet(urlOption) ? commandLine.value(urlOption) : settings.scheduleArchiveUrl();
    request.proxy = commandLine.isSet(proxyOption) ? commandLine.value(proxyOption) : settings.carrierProxy();
    if (!request.download) {
        if (commandLine.isSet(urlOption) || commandLine.isSet(proxyOption)) {
            console.error(CliText::tr("--reload-only downloads nothing, so --url and --proxy do not go with it."));
            return std::nullopt;
        }
        return request;
    }
    // --url names an archive; without it the configured guide, when there is one, is the source.
    if (!commandLine.isSet(urlOption) && !settings.xmltvSource().isEmpty()) {
        request.guide = settings.xmltvSource();
        request.mapFile = settings.xmltvChannelMap();
        return request;
    }
    const QUrl parsed(request.url, QUrl::StrictMode);
    if (!parsed.isValid() || (parsed.scheme() != u"http" && parsed.scheme() != u"https") || parsed.host().isEmpty()) {
        console.error(
            CliText::tr("--url wants an http:// address of the schedule archive, not \"%1\".").arg(request.url));
        return std::nullopt;
    }
    return request;
}

// The desktop program, when it holds the data folder's lock: it writes the store and "tv.qdx" from
// its memory, so nothing is installed beside it. Another qarlin-cli holding it is no such holder
// (it is waited for).
std::optional<InstanceLock::Holder> desktopHolder(const Session& session) {
    const InstanceLock lock(InstanceLock::lockFilePath(session.dataFolder()));
    std::optional<InstanceLock::Holder> holder = lock.holder();
    if (holder && holder->program == QFileInfo(QCoreApplication::applicationFilePath()).fileName())
        return std::nullopt;
    return holder;
}

// The week folders that exist now, to tell afterwards whether the download installed one.
QStringList installedWeeks(const ScheduleStore& store) {
    return QDir(store.programsFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

// One update as the desktop program's wait dialog runs it: download and install (unless only a
// reload is asked for), reload, then say what is installed and loaded.
class UpdateRun final {
public:
    UpdateRun(Session& session, UpdateRequest request)
        : m_session(session), m_console(session.console()), m_request(std::move(request)),
          m_progress(m_console, !m_console.json() && m_console.errorIsTerminal()), m_service(makeService()) {
        // The workers' status texts reach this thread queued, while downloadAndInstall waits.
        QObject::connect(m_service.get(), &UpdateService::statusText, m_service.get(),
                         [this](const QString& text) { showStatus(text); });
        // The user asked for this update: a week that installs completely replaces the installed
        // one. The writer lock is held only while the store is written, not during the transfer,
        // so booking meanwhile is not held up.
        m_service->setReplaceInstalledWeek(true);
        m_service->setInstallGuard([this] { return beginInstall(); }, [&session] { session.unlockWriting(); });
    }
    UpdateRun(const UpdateRun&) = delete;
    UpdateRun& operator=(const UpdateRun&) = delete;

    int run() {
        const QStringList before = installedWeeks(m_session.store());
        // The titles of the single bookings are on the rows of the week a download may replace.
        const BookingFollower held = m_request.download ? m_session.holdBookings() : BookingFollower();
        showStatus(QString::fromUtf16(UpdateService::waitingText));
        if (m_request.download && !downloadAndInstall())
            return m_heldBy ? heldByDesktop() : failed();
        reload();
        // As after the desktop program's wait dialog: the bookings of the week on the new listings.
        m_session.loadBookingsAndListings(/*reload=*/false);
        BookingFollower::Outcome followed;
        const bool saved = m_session.followBookings(held, followed);
        reportLoaded(addedWeeks(before), followed);
        if (!saved)
            return exitFailed;
        return m_session.listingsEmpty() ? noListings() : exitOk;
    }

private:
    DownloadOptions options() const {
        DownloadOptions options;
        options.carrierProxy = m_request.proxy;
        return options;
    }

    std::unique_ptr<UpdateService> makeService() const {
        if (m_request.guide.isEmpty())
            return std::make_unique<UpdateService>(m_session.store(), m_request.url, options());
        return std::make_unique<UpdateService>(
            m_session.store(),
            UpdateService::GuideSource{m_request.guide,
                                       std::make_shared<XmltvGuideInstaller>(m_session.store(), m_request.mapFile)},
            options());
    }

    // Status texts go to the progress line unless there is none (--quiet).
    void showStatus(const QString& text) {
        if (!m_request.quiet)
            m_progress.show(text);
    }

    // Runs this thread's events until the download stage is over; its status texts, queued
    // before its end, are shown first.
    bool downloadAndInstall() {
        bool ok = false;
        QEventLoop loop;
        QObject::connect(m_service.get(), &UpdateService::downloadDone, &loop, [&](bool done) {
            ok = done;
            loop.quit();
        });
        if (m_service->startUpdate() == 0)
            loop.exec();
        m_progress.finish();
        return ok;
    }

    // The install guard, on the download worker: the store is written only under the lock, and
    // not at all while the desktop program holds the data folder.
    bool beginInstall() {
        m_heldBy = desktopHolder(m_session);
        return !m_heldBy && m_session.lockForWriting();
    }

    // Only what happened: the archive came, and the desktop program keeps the store.
    int heldByDesktop() const {
        m_console.error(CliText::tr("the schedule archive was downloaded but not installed: Qarlin (process %1) holds "
                                    "the data folder %2. Update from Qarlin (更新节目表), or close it and run the "
                                    "update again.")
                            .arg(QString::number(m_heldBy->pid), m_session.dataFolder()));
        return exitFailed;
    }

    // Nothing waits on a response here, so the week loads on this thread rather than on the
    // service's reload worker: no thread to start, and the rows land in this thread's heap.
    void reload() {
        showStatus(QString::fromUtf16(UpdateService::reloadingText));
        m_session.loadListings();
        m_progress.finish();
    }

    // The designed failure message, then why the download came to nothing.
    int failed() const {
        m_console.note(QString::fromUtf16(UpdateService::failureMessage));
        explainDownload();
        return exitFailed;
    }

    // The update ran but left no listings to show: say so instead of reporting success.
    int noListings() const {
        const ScheduleStore& store = m_session.store();
        if (m_request.download)
            m_console.error(CliText::tr("the update left no listings for the week %1 or %2 in %3; the archive held no "
                                        "week that could be installed.")
                                .arg(store.currentWeekKey(), store.nextWeekKey(), store.programsFolder()));
        else
            m_console.error(CliText::tr("the update left no listings for the week %1 or %2 in %3.")
                                .arg(store.currentWeekKey(), store.nextWeekKey(), store.programsFolder()));
        explainDownload();
        return exitFailed;
    }

    // What each attempt met, then the cause on this machine, if any.
    void explainDownload() const {
        if (!m_request.download)
            return;
        for (const QString& line : DownloadFailureText::detail(*m_service))
            m_console.note(line);
    }

    QStringList addedWeeks(const QStringList& before) const {
        // A guide's weeks in their order, also those that replaced installed ones of the same name.
        QStringList added = m_service->installedWeeks();
        for (const QString& week : installedWeeks(m_session.store()))
            if (!before.contains(week) && !added.contains(week))
                added.append(week);
        // A week that replaced an installed one of the same name is installed too.
        const QString replaced = m_service->installedWeek();
        if (!replaced.isEmpty() && !added.contains(replaced))
            added.append(replaced);
        return added;
    }

    void reportLoaded(const QStringList& added, const BookingFollower::Outcome& followed) const {
        const QString week = ScheduleStore::weekKey(m_session.shownMonday());
        const int booked = m_session.bookedList().count();
        if (m_console.json()) {
            QJsonObject document{
                {u"installed"_s, QJsonValue::fromVariant(added)},
                {u"week"_s, week},
                {u"current"_s, !m_session.nextWeekShown()},
                {u"booked"_s, booked},
            };
            FollowReport::addTo(document, followed);
            m_console.document(document);
            return;
        }
        if (!added.isEmpty())
            m_console.line(CliText::tr("installed the week %1").arg(added.join(u", "_s)));
        FollowReport::print(m_console, followed);
        if (m_session.listingsEmpty())
            return;
        m_session.warnOfOtherZone(m_session.shownMonday());
        if (m_session.nextWeekShown())
            m_console.line(
                CliText::tr("listings of the week %1 loaded (next week), %n programmes booked", "", booked).arg(week));
        else
            m_console.line(
                CliText::tr("listings of the week %1 loaded (this week), %n programmes booked", "", booked).arg(week));
    }

    Session& m_session;
    const Console& m_console;
    const UpdateRequest m_request;
    UpdateProgress m_progress;
    // Set by the install guard on the download worker, read after the download stage is over.
    std::optional<InstanceLock::Holder> m_heldBy;
    std::unique_ptr<UpdateService> m_service;
};

int runUpdate(Session& session, const CommandLine& commandLine) {
    std::optional<UpdateRequest> request = readRequest(session, commandLine);
    if (!request)
        return exitUsage;
    return UpdateRun(session, std::move(*request)).run();
}

} // namespace

Command updateCommand() {
    return Command{
        .name = u"update"_s,
        .synopsis = u"update [--url URL] [--proxy HOST] [--reload-only] [--quiet]"_s,
        .summary = CliText::tr("Download the schedule archive (or import the XmltvSource guide), install its week "
                               "and reload the listings."),
        .options = {QCommandLineOption(urlOption,
                                       CliText::tr("The archive's address (default: the ScheduleArchiveUrl setting)."),
                                       u"URL"_s),
                    QCommandLineOption(
                        proxyOption,
                        CliText::tr(
                            "The carrier proxy to try first (default: the CarrierProxy setting; \"\" for none)."),
                        u"HOST"_s),
                    QCommandLineOption(reloadOnlyOption, CliText::tr("Download nothing; reload what is installed.")),
                    QCommandLineOption(quietOption, CliText::tr("Show no progress; failures are still told."))},
        .minArguments = 0,
        .maxArguments = 0,
        .runningClock = false,
        .run = runUpdate,
        .writesData = [](const CommandLine& commandLine) { return !commandLine.isSet(reloadOnlyOption); },
    };
}

} // namespace qarlin::cli
