#include "core/update/UpdateService.h"

#include "core/platform/PrivateFolder.h"
#include "core/platform/TextScan.h"
#include "core/platform/TreeRemover.h"
#include "core/schedule/ListingDecoder.h"
#include "core/schedule/ListingLoader.h"
#include "core/schedule/ScheduleStore.h"
#include "core/schedule/WeekInstaller.h"
#include "core/update/ArchiveReader.h"
#include "core/update/MemberExtraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace qarlin {

namespace {

// A listing line is read in pieces of at most 511 characters; 4 KiB of bytes always hold them.
constexpr qsizetype firstLineLimit = 511;
constexpr qint64 firstLineBytes = 4096;

// Whether year/month/day name a day of the calendar (years 1 to 9999).
bool isCalendarDate(long year, long month, long day) {
    constexpr long lastYear = 9999;
    return year > 0 && year <= lastYear && month >= 1 && month <= 12 && day >= 1 && day <= 31 &&
           QDate(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)).isValid();
}

} // namespace

UpdateService::UpdateService(const ScheduleStore& store, QString archiveUrl, DownloadOptions options)
    : m_store(store), m_archiveUrl(std::move(archiveUrl)), m_downloader(std::move(options)) {}

namespace {

DownloadOptions guideOptions(DownloadOptions options) {
    options.maxBytes = UpdateService::maxGuideBytes;
    // A guide is often sent chunked: without a length it is taken up to the cap.
    options.lengthRequired = false;
    return options;
}

} // namespace

UpdateService::UpdateService(const ScheduleStore& store, GuideSource guide, DownloadOptions options)
    : m_store(store), m_archiveUrl(guide.location), m_guide(std::move(guide)),
      m_downloader(guideOptions(std::move(options))) {}

bool UpdateService::isWebAddress(const QString& location) {
    return location.startsWith(u"http://", Qt::CaseInsensitive) ||
           location.startsWith(u"https://", Qt::CaseInsensitive);
}

UpdateService::~UpdateService() {
    {
        const std::lock_guard lock(m_reportMutex);
        m_reporting = false;
    }
    if (m_guideWorker.joinable())
        m_guideWorker.join();
    if (m_reloadWorker.joinable())
        m_reloadWorker.join();
    // m_downloader goes next: it cancels its transfer and joins its worker.
}

template <typename Signal, typename... Args> void UpdateService::report(Signal signal, const Args&... args) {
    const std::lock_guard lock(m_reportMutex);
    if (m_reporting)
        Q_EMIT(this->*signal)(args...);
}

LocalFailure UpdateService::localFailure() const {
    const std::lock_guard lock(m_reportMutex);
    return m_localFailure;
}

QString UpdateService::installedWeek() const {
    const std::lock_guard lock(m_reportMutex);
    return m_installedWeek;
}

QStringList UpdateService::installedWeeks() const {
    const std::lock_guard lock(m_reportMutex);
    return m_installedWeeks;
}

QString UpdateService::temporaryFolder() const {
    return m_store.dataFolder() + u"/tmp/"_s;
}

QString UpdateService::archivePath() const {
    return temporaryFolder() + u"showtime.zip"_s;
}

void UpdateService::setInstallGuard(std::function<bool()> begin, std::function<void()> end) {
    m_beginInstall = std::move(begin);
    m_endInstall = std::move(end);
}

UpdateService::ArchiveLock::~ArchiveLock() {
    if (fd >= 0)
        ::close(fd);
}

// Remembers why the update stopped here; returns `code` for startUpdate's caller.
int UpdateService::failLocally(LocalFailure::Step step, const QString& path, int error, int code) {
    m_localFailure = {step, path, {}, error, {}};
    return code;
}

int UpdateService::startUpdate() {
    m_localFailure = {};
    // The temporary folder is private and a real folder: through a link the archive would be
    // written, and then deleted, wherever the link points.
    ScheduleStore::createDirectoryTree(m_store.dataFolder());
    QString error;
    if (!PrivateFolder::ensure(temporaryFolder().chopped(1), &error)) {
        failLocally(LocalFailure::Step::TemporaryFolder, temporaryFolder().chopped(1), 0, 3);
        m_localFailure.reason = error;
        return 3;
    }
    // One download into the archive file at a time, also across processes (a qarlin-cli update
    // beside the desktop program's): the file is locked while its service lives, so a second
    // one cannot start meanwhile. Deleting the installed archive leaves the lock on a file
    // nobody can open any more, so the next run is free to start.
    if (m_archiveLock.fd < 0) {
        m_archiveLock.fd =
            ::open(QFile::encodeName(archivePath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_archiveLock.fd < 0)
            return failLocally(LocalFailure::Step::ArchiveFile, archivePath(), errno, 2);
        if (::flock(m_archiveLock.fd, LOCK_EX | LOCK_NB) != 0) {
            m_archiveLock = {};
            return failLocally(LocalFailure::Step::Busy, archivePath(), 0, 2);
        }
    }
    if (fetchesGuide())
        return startGuide();
    return startDownload(m_archiveUrl, archivePath());
}

int UpdateService::startDownload(const QString& url, const QString& path) {
    m_downloader.setCallback([this](DownloadEventKind kind, std::uint64_t received, std::uint64_t total, bool failed,
                                    QStringView text) { onDownloadReport(kind, received, total, failed, text); });
    if (m_downloader.startDownload(url, path))
        return 0;
    switch (m_downloader.startProblem()) {
    case HttpDownloader::StartProblem::Library:
        return failLocally(LocalFailure::Step::Library, {}, 0, 1);
    case HttpDownloader::StartProblem::Thread:
        return failLocally(LocalFailure::Step::Thread, {}, 0, 1);
    case HttpDownloader::StartProblem::None:
        break;
    }
    return 1;
}

int UpdateService::startGuide() {
    if (!isWebAddress(m_guide.location)) {
        try {
            m_guideWorker = std::thread([this] { installGuide(m_guide.location); });
        } catch (const std::system_error&) {
            return failLocally(LocalFailure::Step::Thread, {}, 0, 1);
        }
        return 0;
    }
    // A name of this run's own: an import beside it must neither remove nor read its bytes.
    QByteArray pattern = QFile::encodeName(temporaryFolder() + u"xmltv-guide-XXXXXX"_s);
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return failLocally(LocalFailure::Step::ArchiveFile, temporaryFolder(), errno, 1);
    ::close(fd);
    m_guideDownload = QFile::decodeName(pattern);
    const int started = startDownload(m_guide.location, m_guideDownload);
    if (started != 0)
        QFile::remove(m_guideDownload);
    return started;
}

void UpdateService::installGuide(const QString& file) {
    m_installedWeek.clear();
    m_installedWeeks.clear();
    const QString reloading = QString::fromUtf16(reloadingText);
    report(&UpdateService::statusText, reloading);
    bool ok = false;
    if (!m_beginInstall || m_beginInstall()) {
        const GuideInstaller::Result result = m_guide.installer->install(file, m_guide.location);
        if (m_endInstall)
            m_endInstall();
        ok = result.ok;
        if (ok) {
            m_installedWeeks = result.weeks;
            m_installedWeek = result.weeks.isEmpty() ? QString() : result.weeks.constLast();
        } else {
            failLocally(LocalFailure::Step::Guide, m_guide.location, 0, 0);
            m_localFailure.reason = result.error;
        }
    }
    if (!m_guideDownload.isEmpty())
        QFile::remove(m_guideDownload);
    // The archive file served only as this run's lock (see startUpdate).
    QFile::remove(archivePath());
    report(&UpdateService::downloadDone, ok);
}

bool UpdateService::startReload(std::function<void()> reload) {
    if (m_reloadWorker.joinable())
        return false;
    try {
        m_reloadWorker = std::thread([this, reload = std::move(reload)] {
            if (reload)
                reload();
            report(&UpdateService::reloadDone, true);
        });
    } catch (const std::system_error&) {
        report(&UpdateService::reloadDone, false);
        return false;
    }
    return true;
}

void UpdateService::onDownloadReport(DownloadEventKind kind, std::uint64_t received, std::uint64_t total, bool failed,
                                     QStringView text) {
    if (kind == StatusEvent) {
        report(&UpdateService::statusText, text.toString());
        return;
    }
    if (failed) {
        if (!m_guideDownload.isEmpty())
            QFile::remove(m_guideDownload);
        report(&UpdateService::downloadDone, false);
        return;
    }
    if (received <= total && total != 0) {
        const std::uint64_t percent = received * 100 / total;
        const QString status = QString::fromUtf16(progressFormat).arg(percent);
        report(&UpdateService::statusText, status);
    }
    if (received == total && fetchesGuide()) {
        installGuide(m_guideDownload);
        return;
    }
    if (received == total) {
        // A complete download whose archive is merely not installable still succeeds; a damaged
        // archive, or one over its budget, fails the stage.
        QString replacedWeek;
        const bool ok = installArchive(m_downloader.localPath(), &replacedWeek) != InstallOutcome::Failed;
        report(&UpdateService::downloadDone, ok);
        // The week the new one replaced goes only now, on this worker, while the receiver
        // reloads the listings; the next installation removes it if this run is cut off first.
        if (!replacedWeek.isEmpty())
            TreeRemover::remove(replacedWeek);
    }
}

UpdateService::InstallOutcome UpdateService::installArchive(const QString& archivePath, QString* replacedWeek) {
    m_installedWeek.clear();
    m_localFailure = {};
    ArchiveReader archive(m_store.clock().timeZone());
    if (archive.open(archivePath) != archiveOk)
        return InstallOutcome::NotInstalled; // the archive stays in the temporary folder
    if (m_beginInstall && !m_beginInstall())
        return InstallOutcome::Failed;
    const InstallOutcome outcome = extractAndInstall(archive, archivePath, replacedWeek);
    if (m_endInstall)
        m_endInstall();
    return outcome;
}

void UpdateService::removeLeftovers() const {
    // Extraction folders of runs that were cut off, and the fixed extraction folder of earlier
    // versions. Installations do not overlap (the writer lock), so none of these is in use.
    TreeRemover::remove(temporaryFolder() + u"showtime"_s);
    WeekInstaller(m_store).removeLeftovers();
}

UpdateService::InstallOutcome UpdateService::extractAndInstall(ArchiveReader& archive, const QString& archivePath,
                                                               QString* replacedWeek) {
    // A fresh folder beside the weeks, so that the move into place is a rename inside one file
    // system and nothing left by an earlier run can become part of this week.
    const WeekInstaller installer(m_store);
    removeLeftovers();
    const QString extraction = installer.makeStagingFolder();
    if (extraction.isEmpty()) {
        failLocally(LocalFailure::Step::StoreFolder, m_store.programsFolder(), errno, 0);
        return InstallOutcome::Failed;
    }

    archive.setBaseFolder(extraction);
    MemberExtraction extractor(archive, archivePath, m_store.clock().timeZone());
    const bool complete = extractor.extractAll();
    archive.close();
    QFile::remove(archivePath);
    if (!complete) {
        // A member whose file could not be made or written failed here; any other failure is
        // the archive's own.
        if (const MemberExtraction::Failure& failure = extractor.failure(); failure.systemError != 0) {
            failLocally(LocalFailure::Step::Member, m_store.programsFolder(), failure.systemError, 0);
            m_localFailure.member = failure.member;
        }
        TreeRemover::remove(extraction);
        return InstallOutcome::Failed;
    }

    QString key;
    if (!readWeekDate(extraction + u"/01.txt"_s, key)) {
        TreeRemover::remove(extraction);
        return InstallOutcome::NotInstalled;
    }
    switch (installer.install(extraction, key, m_replaceInstalledWeek, replacedWeek)) {
    case WeekInstaller::Outcome::Installed:
        m_installedWeek = key;
        return InstallOutcome::Installed;
    case WeekInstaller::Outcome::Kept:
        // An installed week stays as it is unless the user asked for this update.
        return InstallOutcome::NotInstalled;
    case WeekInstaller::Outcome::Failed:
        break;
    }
    failLocally(LocalFailure::Step::Move, m_store.programsFolder() + u'/' + key, 0, 0);
    return InstallOutcome::Failed;
}

bool UpdateService::readWeekDate(const QString& path, QString& key) {
    QByteArray bytes;
    if (!ListingLoader::readListingFile(path, bytes, firstLineBytes))
        return false;
    const QString text = ListingDecoder::decode(bytes);
    qsizetype lineEnd = text.indexOf(u'\n');
    if (lineEnd < 0)
        lineEnd = text.size();
    const QStringView line = QStringView(text).first(std::min(lineEnd, firstLineLimit));

    const LeadingNumber readYear = leadingNumber(line, 0);
    long year = readYear.value;
    long month = 0;
    long day = 0;
    bool ok = false;
    if (year != 0) {
        const qsizetype firstSlash = line.indexOf(u'/', readYear.end);
        if (firstSlash >= 0) {
            const LeadingNumber readMonth = leadingNumber(line, firstSlash + 1);
            month = readMonth.value;
            const qsizetype secondSlash = line.indexOf(u'/', readMonth.end);
            if (secondSlash >= 0) {
                day = leadingNumber(line, secondSlash + 1).value;
                ok = year > 0 && isCalendarDate(year < 100 ? year + 2000 : year, month, day);
            }
        }
    }
    if (year < 100)
        year += 2000;
    key = QString::number(year) + u'-' + QString::number(month) + u'-' + QString::number(day);
    return ok;
}

} // namespace qarlin
