#include "core/update/UpdateService.h"

#include "core/schedule/ListingDecoder.h"
#include "core/schedule/WeekTimeline.h"
#include "core/update/ArchiveReader.h"
#include "core/update/ScheduleStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace qarlin {

namespace {

// A listing line is read in pieces of at most 511 characters; 4 KiB of bytes always hold them.
constexpr qsizetype firstLineLimit = 511;
constexpr qint64 firstLineBytes = 4096;

// Where a number read like wcstol ends: `from` itself when there are no digits.
qsizetype numberEnd(QStringView text, qsizetype from) {
    qsizetype i = from;
    while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    const qsizetype digits = i;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
        ++i;
    return i == digits ? from : i;
}

// Renames a folder unless something already exists under the new name.
bool renameWithoutReplacing(const QString& from, const QString& to) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without RENAME_NOREPLACE: rename() would replace an empty folder.
    struct stat existing {};
    if (::lstat(target.constData(), &existing) == 0)
        return false;
    return ::rename(source.constData(), target.constData()) == 0;
}

// Removes whatever is at `path`; a symbolic link is removed itself, never what it points at.
void removeEntirely(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink() || info.isFile())
        QFile::remove(path);
    else if (info.isDir())
        QDir(path).removeRecursively();
}

} // namespace

UpdateService::UpdateService(const ScheduleStore& store, QString archiveUrl, DownloadOptions options)
    : m_store(store), m_archiveUrl(std::move(archiveUrl)), m_downloader(std::move(options)) {}

UpdateService::~UpdateService() {
    setObserver(nullptr);
    if (m_reloadWorker.joinable())
        m_reloadWorker.join();
    // m_downloader goes next: it cancels its transfer and joins its worker.
}

void UpdateService::setObserver(UpdateObserver* observer) {
    const std::lock_guard lock(m_observerMutex);
    m_observer = observer;
}

template <typename Call> void UpdateService::notify(Call call) {
    const std::lock_guard lock(m_observerMutex);
    if (m_observer != nullptr)
        call(*m_observer);
}

QString UpdateService::temporaryFolder() const {
    return m_store.dataFolder() + u"/tmp/"_s;
}

QString UpdateService::archivePath() const {
    return temporaryFolder() + u"showtime.zip"_s;
}

QString UpdateService::extractionFolder() const {
    return temporaryFolder() + u"showtime"_s;
}

int UpdateService::startUpdate() {
    // The temporary folder is private and lies beside programs/, so installing is one rename.
    ScheduleStore::createDirectoryTree(m_store.dataFolder());
    const QString temporary = temporaryFolder();
    if (!ScheduleStore::pathExists(temporary))
        QDir().mkdir(temporary, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_downloader.setCallback(&UpdateService::onDownloadReport, this);
    return m_downloader.startDownload(m_archiveUrl, archivePath()) ? 0 : 1;
}

bool UpdateService::startReload(std::function<void()> reload) {
    if (m_reloadWorker.joinable())
        return false;
    try {
        m_reloadWorker = std::thread([this, reload = std::move(reload)] {
            if (reload)
                reload();
            notify([](UpdateObserver& observer) { observer.reloadDone(true); });
        });
    } catch (const std::system_error&) {
        notify([](UpdateObserver& observer) { observer.reloadDone(false); });
        return false;
    }
    return true;
}

void UpdateService::onDownloadReport(DownloadEventKind kind, std::uint64_t received, std::uint64_t total, bool failed,
                                     QStringView text, void* userData) {
    auto* self = static_cast<UpdateService*>(userData);
    if (kind == StatusEvent) {
        const QString copy = text.toString();
        self->notify([&](UpdateObserver& observer) { observer.statusText(copy); });
        return;
    }
    if (failed) {
        self->notify([](UpdateObserver& observer) { observer.downloadDone(false); });
        return;
    }
    if (received <= total && total != 0) {
        const std::uint64_t percent = received * 100 / total;
        const QString status = QString::fromUtf16(progressFormat).arg(percent);
        self->notify([&](UpdateObserver& observer) { observer.statusText(status); });
    }
    if (received == total) {
        self->installArchive(self->m_downloader.localPath());
        // The download stage succeeded whatever the installation achieved.
        self->notify([](UpdateObserver& observer) { observer.downloadDone(true); });
    }
}

void UpdateService::installArchive(const QString& archivePath) {
    ArchiveHandle* archive = openArchive(archivePath, QByteArray(), m_store.clock().timeZone());
    if (archive == nullptr)
        return; // the archive stays in the temporary folder

    // Start from an empty extraction folder: files left by an earlier failed run must not
    // become part of this week.
    const QString extraction = extractionFolder();
    removeEntirely(extraction);
    ScheduleStore::createDirectoryTree(extraction);

    ArchiveEntry entry;
    getEntry(archive, -1, entry);
    const int count = entry.index;
    setBaseFolder(archive, extraction);
    for (int i = 0; i < count; ++i) {
        if (getEntry(archive, i, entry) != archiveOk)
            continue;
        // Members inside a folder land under their bare names; top-level members and folders
        // are skipped.
        const qsizetype slash = entry.name.lastIndexOf(u'/');
        if (slash >= 0 && slash + 1 < entry.name.size())
            extractEntry(archive, i, entry.name.sliced(slash + 1));
    }
    closeArchive(archive);
    QFile::remove(archivePath);

    QString key;
    if (!readWeekDate(extraction + u"/01.txt"_s, key))
        return; // the extraction folder stays
    const QString programs = m_store.programsFolder();
    ScheduleStore::createDirectoryTree(programs);
    // An installed week is never replaced; then the extraction folder stays.
    renameWithoutReplacing(extraction, programs + u'/' + key);
}

bool UpdateService::readWeekDate(const QString& path, QString& key) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = ListingDecoder::decode(file.read(firstLineBytes));
    file.close();
    qsizetype lineEnd = text.indexOf(u'\n');
    if (lineEnd < 0)
        lineEnd = text.size();
    const QStringView line = QStringView(text).first(std::min(lineEnd, firstLineLimit));

    long year = WeekTimeline::leadingNumber(line, 0);
    long month = 0;
    long day = 0;
    bool ok = false;
    if (year != 0) {
        const qsizetype firstSlash = line.indexOf(u'/', numberEnd(line, 0));
        if (firstSlash >= 0) {
            month = WeekTimeline::leadingNumber(line, firstSlash + 1);
            const qsizetype secondSlash = line.indexOf(u'/', numberEnd(line, firstSlash + 1));
            if (secondSlash >= 0) {
                day = WeekTimeline::leadingNumber(line, secondSlash + 1);
                ok = true;
            }
        }
    }
    if (year < 100)
        year += 2000;
    key = QString::number(year) + u'-' + QString::number(month) + u'-' + QString::number(day);
    return ok;
}

} // namespace qarlin
