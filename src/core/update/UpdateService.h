#pragma once

// The update workflow without its dialog: download the schedule archive, unpack it and install
// its week into the store; then, on request, reload the listings on a worker thread.
//
// Usage (a dialog or the command line):
//
//     UpdateService service(store, settings.scheduleArchiveUrl(), {settings.carrierProxy()});
//     connect(&service, &UpdateService::statusText, receiver, ...);     // and the two below
//     if (service.startUpdate() != 0)  → could not start: no reload, no signal
//     downloadDone(ok)                 → ok: service.startReload([&] { reload the listings; });
//                                        not ok: the failure message (failureMessage)
//     reloadDone(ok)                   → the run is over; result = ok
//
// The signals are emitted on the service's worker threads (download or reload worker), so a
// receiver living on the thread that made the service gets them queued, in the order they were
// emitted, with copies of their arguments; a direct connection runs on the worker and must not
// block waiting for the receiver's thread. Destroying the service cancels a running download,
// waits for the workers (about a second at most for the download; a reload runs to its end) and
// emits nothing more once it has begun; what was queued before still arrives.

#include "core/schedule/GuideInstaller.h"
#include "core/schedule/WeekInstaller.h"
#include "core/update/HttpDownloader.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qarlin {

class ScheduleStore;
class ArchiveReader;

// Why an update stopped on this machine rather than on the network, for telling the user.
struct LocalFailure {
    enum class Step {
        None,
        TemporaryFolder, // <data folder>/tmp/ could not be made
        ArchiveFile,     // the archive file could not be created or opened there
        Busy,            // another update is downloading into this data folder
        Library,         // libcurl could not be loaded or initialised
        Thread,          // the download's thread could not be started
        StoreFolder,     // no folder could be made in programs/
        Member,          // a member of the archive could not be written into programs/
        Move,            // the week could not be moved into place
        Guide,           // the guide could not be read or installed (reason: what and where)
    };
    Step step = Step::None;
    QString path;   // the file or folder concerned
    QString member; // Member: its name
    int error = 0;  // the system's error number; 0 when it gave none
    QString reason; // TemporaryFolder: what the folder's check found, a sentence
};

class UpdateService final : public QObject {
    Q_OBJECT

public:
    static inline constexpr char16_t waitingText[] = u"请稍候...";
    static inline constexpr char16_t progressFormat[] = u"正在获取节目信息(%1%)...";
    static inline constexpr char16_t reloadingText[] = u"正在载入节目信息，请稍候...";
    static inline constexpr char16_t failureMessage[] = u"更新节目失败，请检查网络连接是否正确并重试！";

    // The archive is fetched from `archiveUrl` into <data folder>/tmp/showtime.zip and installed
    // under store.programsFolder(); DOS times of the members are read in the store clock's zone.
    UpdateService(const ScheduleStore& store, QString archiveUrl, DownloadOptions options = {});

    // A listings source that is a guide rather than the archive: `location`, an http(s) address
    // or a file, is fetched (an address, with the guide's limits: up to maxGuideBytes, with or
    // without a length) into a file of this run's own in <data folder>/tmp/, or read where it
    // is (a file, on a worker of the service), and given to `installer` in place of
    // installArchive. The observer sees the same stages; a guide that cannot be read or
    // installed fails the download stage with Step::Guide.
    struct GuideSource {
        QString location;
        std::shared_ptr<GuideInstaller> installer;
    };
    static constexpr std::uint64_t maxGuideBytes = 1024ULL * 1024 * 1024;
    UpdateService(const ScheduleStore& store, GuideSource guide, DownloadOptions options = {});
    // Whether `location` is an http:// or https:// address rather than a file.
    static bool isWebAddress(const QString& location);
    bool fetchesGuide() const { return m_guide.installer != nullptr; }
    // The archive's address, or the guide's address or file.
    const QString& location() const { return m_archiveUrl; }
    ~UpdateService();
    UpdateService(const UpdateService&) = delete;
    UpdateService& operator=(const UpdateService&) = delete;

    // Whether an installed folder of the archive's week is replaced (atomically, and only by an
    // archive that installed completely) or left untouched. Off by default; updates the user asks
    // for turn it on. Set it before startUpdate.
    void setReplaceInstalledWeek(bool on) { m_replaceInstalledWeek = on; }
    bool replacesInstalledWeek() const { return m_replaceInstalledWeek; }

    // Brackets the installation's writes into the store (extraction, the move into place, the
    // removal of leftovers), on the download worker: `begin` before the first write, `end`
    // after the last (only when begin returned true). A begin that returns false installs
    // nothing and the update fails. The command line takes its writer lock here, so the lock is
    // not held during the transfer. Set it before startUpdate; empty functions do nothing.
    void setInstallGuard(std::function<bool()> begin, std::function<void()> end);

    // Whether the downloader is idle (no download started, or the worker has ended).
    bool isIdle() const { return m_downloader.isIdle(); }

    // Starts the download: 0 when it started, non-zero when it cannot be started: 2 while another
    // service, in this process or another, is downloading into the same data folder, 3 when the
    // temporary folder cannot be made a private folder (see PrivateFolder), 1 otherwise.
    int startUpdate();
    // Runs `reload` on the reload worker, then emits reloadDone(true). False after
    // reloadDone(false) when the worker cannot be started; false without a signal when a reload
    // was already started.
    // Call it from the thread that made the service (not from a slot connected directly).
    bool startReload(std::function<void()> reload);

    // <data folder>/tmp/ (ends with "/") and <tmp>showtime.zip.
    QString temporaryFolder() const;
    QString archivePath() const;

    // What the download's attempts met (see HttpDownloader::attempts); read it once the download
    // stage has been reported over, to tell the user why it failed.
    std::vector<DownloadAttempt> downloadAttempts() const { return m_downloader.attempts(); }
    // Why startUpdate could not start, or the installation failed, on this machine; Step::None
    // otherwise (also for the download's own local file: see the attempts). Read it after a
    // startUpdate that failed or once the download stage has been reported over.
    // The results below are written on the worker before its report, and read here under the
    // report lock, so the order the report gives is one ThreadSanitizer sees too.
    LocalFailure localFailure() const;

    // The receiver of the downloader's reports (its ProgressCallback).
    void onDownloadReport(DownloadEventKind kind, std::uint64_t received, std::uint64_t total, bool failed,
                          QStringView text);
    enum class InstallOutcome {
        Installed,    // the week is in the store now
        NotInstalled, // no archive, no week date, or the week is there and is kept
        Failed,       // a wanted member did not extract (damaged, over the budget), or a write failed
    };
    // Unpacks the archive into a fresh extraction folder inside programs/ under the members'
    // bare names, deletes the archive and moves the folder to programs/<week key>. Only an
    // archive whose wanted members all extracted is installed. An existing week is left
    // untouched unless setReplaceInstalledWeek(true), then it is exchanged for the new one, and
    // removed, unless `replacedWeek` is given: then the old week stays in the folder it names,
    // for the caller to remove. Reports nothing; a failed outcome fails the download stage.
    InstallOutcome installArchive(const QString& archivePath, QString* replacedWeek = nullptr);
    // The key of the week the last installArchive put into the store (new or replaced); empty
    // when it installed none. Read it once the download stage has been reported over.
    QString installedWeek() const;
    // Every week the run installed (a guide may hold several), in order.
    QStringList installedWeeks() const;
    // Prefix of the extraction folders inside programs/ (hidden, so no week listing sees them).
    static inline constexpr const char16_t* extractionPrefix = WeekInstaller::stagingPrefix;
    // Reads the week key ("2011-4-11") from the first line of a listing file ("2011/4/11" or
    // "11/4/11"). The key is written also when parsing fails; the result says whether it worked.
    // A date that no calendar has (month 13, day 40, a negative or overflowing number) fails.
    static bool readWeekDate(const QString& path, QString& key);

Q_SIGNALS:
    // A new status line ("正在连接服务器...", "正在获取节目信息(42%)..."). Download worker.
    void statusText(const QString& text);
    // The download stage is over: true after a complete download whose archive was installed or
    // had nothing to install (no archive, no week date, an installed week kept); false after a
    // failed download, a damaged archive or one over its budget, or a refused install guard.
    // The download worker's last signal.
    void downloadDone(bool ok);
    // The reload stage is over: true when the reload ran (reload worker), false when its worker
    // could not be started (then emitted on the thread that called startReload).
    void reloadDone(bool ok);

private:
    // Emits `signal` unless the service is being destroyed; the destructor waits for an emission
    // in progress, so no signal leaves a worker once destruction has begun.
    template <typename Signal, typename... Args> void report(Signal signal, const Args&... args);
    InstallOutcome extractAndInstall(ArchiveReader& archive, const QString& archivePath, QString* replacedWeek);
    void removeLeftovers() const;
    int failLocally(LocalFailure::Step step, const QString& path, int error, int code);
    int startGuide();
    // Starts the downloader on `url` into `path`: 0, or the failure code of a start that failed.
    int startDownload(const QString& url, const QString& path);
    // Hands the fetched or local guide to the installer; reports downloadDone.
    void installGuide(const QString& file);

    const ScheduleStore& m_store;
    QString m_archiveUrl;
    mutable std::recursive_mutex m_reportMutex; // held during every emission from a worker
    bool m_reporting = true;
    bool m_replaceInstalledWeek = false;
    std::function<bool()> m_beginInstall;
    std::function<void()> m_endInstall;
    QString m_installedWeek;
    QStringList m_installedWeeks;
    GuideSource m_guide;
    QString m_guideDownload; // the run's own file in tmp/, removed once installed
    std::thread m_guideWorker;
    LocalFailure m_localFailure;
    // The lock on the archive file, held from startUpdate until the downloader is gone.
    struct ArchiveLock {
        int fd = -1;
        ArchiveLock() = default;
        ArchiveLock(const ArchiveLock&) = delete;
        ArchiveLock& operator=(ArchiveLock&& other) noexcept {
            std::swap(fd, other.fd);
            return *this;
        }
        ~ArchiveLock();
    };
    ArchiveLock m_archiveLock;
    std::thread m_reloadWorker;
    // Declared last so it is destroyed first: its worker calls back into this service.
    HttpDownloader m_downloader;
};

} // namespace qarlin
