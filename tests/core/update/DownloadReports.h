#pragma once

#include "core/update/HttpDownloader.h"

#include <QString>

#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

namespace qarlin::test {

struct Report {
    DownloadEventKind kind;
    std::uint64_t received;
    std::uint64_t total;
    bool failed;
    QString text;
    // Taken at terminal reports: the local file's size (-1 when missing) and whether this
    // process still holds it open.
    qint64 fileSize = -1;
    bool fileOpen = false;

    bool terminal() const { return kind == ProgressEvent && (failed || received == total); }
};

// Records a downloader's reports (receiver()).
class ReportLog final {
public:
    explicit ReportLog(QString localPath = QString()) : m_localPath(std::move(localPath)) {}

    // A ProgressCallback that records into this log.
    ProgressCallback receiver();
    void receive(DownloadEventKind kind, std::uint64_t received, std::uint64_t total, bool failed, QStringView text);

    std::vector<Report> reports() const;
    std::vector<Report> progress() const; // the ProgressEvent reports only
    int terminalCount() const;

private:
    QString m_localPath;
    mutable std::mutex m_mutex;
    std::vector<Report> m_reports;
};

// Whether a file descriptor of this process refers to `path`.
bool fileIsOpen(const QString& path);

// A clock for DownloadOptions::steadyClock that runs with the real one until the file at `path`
// holds `bytes` bytes, then a day ahead: a transfer that stalls there trips its stall time-out at
// once, and never while bytes still arrive, however slowly the machine runs.
std::function<std::chrono::steady_clock::time_point()> clockJumpingAt(const QString& path, qint64 bytes);

// Polls until the downloader is idle; false when `limit` passed first.
bool waitUntilIdle(const HttpDownloader& downloader, std::chrono::milliseconds limit = std::chrono::seconds(30));

} // namespace qarlin::test
