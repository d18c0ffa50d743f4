/*
 * Collects a downloader's reports under a mutex, so a test can read them while a transfer still
 * adds more. The progress list and the terminal count are both derived from a copy of that record.
 * The free functions poll for the end of a run, look for open descriptors and supply a clock for
 * stall tests.
 */
#include "DownloadReports.h"

#include <QDir>
#include <QFileInfo>

#include <thread>

namespace qarlin::test {

ProgressCallback ReportLog::receiver() {
    // The callback holds a bare pointer to this log, so the log must outlive the downloader that
    // calls it.
    return [this](DownloadEventKind kind, std::uint64_t received, std::uint64_t total, bool failed, QStringView text) {
        receive(kind, received, total, failed, text);
    };
}

void ReportLog::receive(DownloadEventKind kind, std::uint64_t received, std::uint64_t total, bool failed,
                        QStringView text) {
    Report report{kind, received, total, failed, text.toString()};
    // Sampled inside the callback, before the report is stored, so the values show the file as it
    // was when the downloader reported its end.
    if (report.terminal() && !m_localPath.isEmpty()) {
        const QFileInfo info(m_localPath);
        report.fileSize = info.exists() ? info.size() : -1;
        report.fileOpen = fileIsOpen(m_localPath);
    }
    const std::lock_guard lock(m_mutex);
    m_reports.push_back(std::move(report));
}

std::vector<Report> ReportLog::reports() const {
    const std::lock_guard lock(m_mutex);
    return m_reports;
}

std::vector<Report> ReportLog::progress() const {
    std::vector<Report> out;
    for (const Report& report : reports())
        if (report.kind == ProgressEvent)
            out.push_back(report);
    return out;
}

int ReportLog::terminalCount() const {
    int count = 0;
    for (const Report& report : reports())
        count += report.terminal() ? 1 : 0;
    return count;
}

bool fileIsOpen(const QString& path) {
    // The links in /proc/self/fd name resolved paths, so the wanted path is resolved too; a
    // missing file gives an empty one.
    const QString wanted = QFileInfo(path).canonicalFilePath();
    if (wanted.isEmpty())
        return false;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo& entry : descriptors.entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot))
        if (entry.symLinkTarget() == wanted)
            return true;
    return false;
}

bool waitUntilIdle(const HttpDownloader& downloader, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!downloader.isIdle()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::function<std::chrono::steady_clock::time_point()> clockJumpingAt(const QString& path, qint64 bytes) {
    return [path, bytes] {
        // With `bytes` at 16384, a file of 16383 bytes gives the real time and one of 16384 gives
        // 24 hours more.
        const bool stalled = QFileInfo(path).size() >= bytes;
        return std::chrono::steady_clock::now() + (stalled ? std::chrono::hours(24) : std::chrono::hours(0));
    };
}

} // namespace qarlin::test
