#include "cli/UpdateCommand.h"

#include "cli/ExitCode.h"
#include "cli/Session.h"
#include "cli/UpdateProgress.h"
#include "core/platform/Settings.h"
#include "core/update/UpdateService.h"

#include <QDir>
#include <QJsonObject>
#include <QUrl>

#include <condition_variable>
#include <mutex>
#include <optional>

using namespace Qt::StringLiterals;

namespace qarlin::cli {

namespace {

const QString urlOption = u"url"_s;
const QString proxyOption = u"proxy"_s;
const QString reloadOnlyOption = u"reload-only"_s;

// Hands the service's reports from its workers to the waiting main thread.
class WaitingObserver final : public UpdateObserver {
public:
    explicit WaitingObserver(UpdateProgress& progress) : m_progress(progress) {}

    void statusText(const QString& text) override { m_progress.show(text); }
    void downloadDone(bool ok) override { settle(m_download, ok); }
    void reloadDone(bool ok) override { settle(m_reload, ok); }

    bool waitForDownload() { return waitFor(m_download); }
    bool waitForReload() { return waitFor(m_reload); }

private:
    void settle(std::optional<bool>& stage, bool ok) {
        {
            const std::lock_guard<std::mutex> guard(m_mutex);
            stage = ok;
        }
        m_changed.notify_all();
    }
    bool waitFor(std::optional<bool>& stage) {
        std::unique_lock<std::mutex> guard(m_mutex);
        m_changed.wait(guard, [&] { return stage.has_value(); });
        return *stage;
    }

    UpdateProgress& m_progress;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<bool> m_download;
    std::optional<bool> m_reload;
};

// The week folders that exist now, to tell afterwards whether the download installed one.
QStringList installedWeeks(const ScheduleStore& store) {
    return QDir(store.programsFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

int runUpdate(Session& session, const CommandLine& commandLine) {
    const Console& console = session.console();
    const Settings& settings = session.settings();
    const bool download = !commandLine.isSet(reloadOnlyOption);
    const QString url = commandLine.isSet(urlOption) ? commandLine.value(urlOption) : settings.scheduleArchiveUrl();
    const QString proxy = commandLine.isSet(proxyOption) ? commandLine.value(proxyOption) : settings.carrierProxy();
    if (download) {
        const QUrl parsed(url, QUrl::StrictMode);
        if (!parsed.isValid() || (parsed.scheme() != u"http" && parsed.scheme() != u"https") ||
            parsed.host().isEmpty()) {
            console.error(u"--url wants an http:// address of the schedule archive, not \""_s + url + u"\"."_s);
            return exitUsage;
        }
    } else if (commandLine.isSet(urlOption) || commandLine.isSet(proxyOption)) {
        console.error(u"--reload-only downloads nothing, so --url and --proxy do not go with it."_s);
        return exitUsage;
    }
    const QString failure = QString::fromUtf16(UpdateService::failureMessage);
    UpdateProgress progress(console, !console.json() && console.errorIsTerminal());
    WaitingObserver observer(progress);
    DownloadOptions options;
    options.carrierProxy = proxy;
    UpdateService service(session.store(), url, options);
    service.setObserver(&observer);
    // The user asked for this update: a week that installs completely replaces the installed
    // one. The writer lock is held only while the store is written, not during the transfer,
    // so booking meanwhile is not held up.
    service.setReplaceInstalledWeek(true);
    service.setInstallGuard([&session] { return session.lockForWriting(); }, [&session] { session.unlockWriting(); });

    const QStringList before = installedWeeks(session.store());
    progress.show(QString::fromUtf16(UpdateService::waitingText));
    if (download) {
        if (service.startUpdate() != 0 || !observer.waitForDownload()) {
            progress.finish();
            console.note(failure);
            return exitFailed;
        }
    }
    progress.show(QString::fromUtf16(UpdateService::reloadingText));
    const bool reloaded = service.startReload([&session] { session.loadListings(); }) && observer.waitForReload();
    progress.finish();
    service.setObserver(nullptr);
    if (!reloaded) {
        console.note(failure);
        return exitFailed;
    }
    // As after the desktop program's wait dialog: the bookings of the week on the new listings.
    session.loadBookingsAndListings(/*reload=*/false);

    const QStringList after = installedWeeks(session.store());
    QStringList added;
    for (const QString& week : after)
        if (!before.contains(week))
            added.append(week);
    // A week that replaced an installed one of the same name is installed too.
    if (!service.installedWeek().isEmpty() && !added.contains(service.installedWeek()))
        added.append(service.installedWeek());
    const bool listingsHere = !session.listingsEmpty();
    if (console.json()) {
        console.document(QJsonObject{
            {u"installed"_s, QJsonValue::fromVariant(added)},
            {u"week"_s, ScheduleStore::weekKey(session.shownMonday())},
            {u"current"_s, !session.nextWeekShown()},
            {u"booked"_s, session.bookedList().count()},
        });
    } else {
        if (!added.isEmpty())
            console.line(u"installed the week "_s + added.join(u", "_s));
        if (listingsHere)
            console.line(u"listings of the week "_s + ScheduleStore::weekKey(session.shownMonday()) + u" loaded ("_s +
                         (session.nextWeekShown() ? u"next week"_s : u"this week"_s) + u"), "_s +
                         QString::number(session.bookedList().count()) + u" programmes booked"_s);
    }
    if (!listingsHere) {
        // The download worked but left no listings to show: say so instead of reporting success.
        console.error(u"the update left no listings for the week "_s + session.store().currentWeekKey() + u" or "_s +
                      session.store().nextWeekKey() + u" in "_s + session.store().programsFolder() +
                      (download ? u"; the archive held no week that could be installed."_s : u"."_s));
        return exitFailed;
    }
    return exitOk;
}

} // namespace

Command updateCommand() {
    return Command{
        u"update"_s,
        u"update [--url URL] [--proxy HOST] [--reload-only]"_s,
        u"Download the schedule archive, install its week and reload the listings."_s,
        {QCommandLineOption(urlOption, u"The archive's address (default: the ScheduleArchiveUrl setting)."_s, u"URL"_s),
         QCommandLineOption(proxyOption,
                            u"The carrier proxy to try first (default: the CarrierProxy setting; \"\" for none)."_s,
                            u"HOST"_s),
         QCommandLineOption(reloadOnlyOption, u"Download nothing; reload what is installed."_s)},
        0,
        0,
        false,
        runUpdate,
    };
}

} // namespace qarlin::cli
