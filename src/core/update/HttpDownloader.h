#pragma once

#include "core/update/DownloadTypes.h"

#include <QString>

#include <cstddef>
#include <memory>
#include <vector>

namespace qarlin {

class DownloadEngine;

// Fetches one URL over HTTP into one local file on a worker thread of its own (libcurl), first
// through the carrier proxy, then directly, reports through a ProgressCallback and keeps what each
// attempt met (attempts()). An answer whose status is no success (2xx) is a failed attempt like
// one that got no answer: the next route is tried, and its body is never stored. One
// startDownload per object. A transfer always ends: slow, oversized and endlessly redirected
// ones fail (see DownloadOptions). Destruction cancels a running transfer and joins the worker; no
// report is made once destruction has begun. The work is done by the transfer module's engine
// (TransferEngines.h), opened by the first startDownload of the process.
class HttpDownloader final {
public:
    static constexpr int connectedStatus = 16;
    static constexpr std::size_t readChunk = 16384;
    static inline constexpr char16_t openingNetworkText[] = u"正在打开网络功能...";
    static inline constexpr char16_t connectingText[] = u"正在连接服务器...";
    static inline constexpr char userAgent[] = "Internet Downloader";

    explicit HttpDownloader(DownloadOptions options = {});
    ~HttpDownloader();
    HttpDownloader(const HttpDownloader&) = delete;
    HttpDownloader& operator=(const HttpDownloader&) = delete;

    // Installs the receiver of reports; call before startDownload. Always true.
    bool setCallback(ProgressCallback callback);
    // False without doing anything when a text is empty, when a download was already started,
    // when the transfer module or libcurl cannot be loaded or started, or when the thread cannot be created
    // (startProblem()).
    bool startDownload(const QString& url, const QString& localPath);
    using StartProblem = DownloadStartProblem;
    // Why the last startDownload returned false after taking the texts; None otherwise.
    StartProblem startProblem() const;
    // True before startDownload and after the worker has ended.
    bool isIdle() const;
    QString localPath() const { return m_localPath; }

    // The worker's result: true when all announced bytes were stored (meaningful once idle).
    bool succeeded() const;
    // The attempts of the run in the order made (proxied ones first); each is complete before the
    // run's terminal report.
    std::vector<DownloadAttempt> attempts() const;

private:
    DownloadOptions m_options;
    ProgressCallback m_callback;
    QString m_localPath;
    StartProblem m_startProblem = StartProblem::None;
    std::unique_ptr<DownloadEngine> m_engine; // from startDownload on
};

} // namespace qarlin
