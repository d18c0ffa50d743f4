#pragma once

#include "core/update/TransferEngines.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qarlin {

// HttpDownloader's engine in the transfer module: fetches one URL over HTTP into one local file on
// a worker thread of its own (libcurl), first
// through the carrier proxy, then directly, reports through a ProgressCallback and keeps what each
// attempt met (attempts()). An answer whose status is no success (2xx) is a failed attempt like
// one that got no answer: the next route is tried, and its body is never stored. One
// startDownload per object. A transfer always ends: slow, oversized and endlessly redirected
// ones fail (see DownloadOptions). Destruction cancels a running transfer and joins the worker; no
// report is made once destruction has begun.
class CurlDownloader final : public DownloadEngine {
public:
    explicit CurlDownloader(DownloadOptions options = {});
    ~CurlDownloader() override;
    CurlDownloader(const CurlDownloader&) = delete;
    CurlDownloader& operator=(const CurlDownloader&) = delete;

    // Installs the receiver of reports; call before startDownload. Always true.
    bool setCallback(ProgressCallback callback) override;
    // False without doing anything when a text is empty, when a download was already started,
    // when libcurl cannot be started or when the thread cannot be created (startProblem()).
    bool startDownload(const QString& url, const QString& localPath) override;
    // Why the last startDownload returned false after taking the texts; None otherwise.
    DownloadStartProblem startProblem() const override { return m_startProblem; }
    // True before startDownload and after the worker has ended.
    bool isIdle() const override;
    QString localPath() const override { return m_localPath; }

    // The worker's result: true when all announced bytes were stored (meaningful once idle).
    bool succeeded() const override { return m_succeeded.load(); }
    // The attempts of the run in the order made (proxied ones first); each is complete before the
    // run's terminal report.
    std::vector<DownloadAttempt> attempts() const override;

    struct Transfer;

private:
    enum class Outcome { NotOpened, Reported, Cancelled };

    void run();
    int openConnection();
    Outcome attempt(Transfer& transfer, bool viaProxy);
    bool perform(Transfer& transfer);
    void keep(const DownloadAttempt& attempt);
    std::chrono::steady_clock::time_point steadyNow() const;
    void report(DownloadEventKind kind, std::uint64_t received, std::uint64_t total, bool failed,
                QStringView text = QStringView());

    DownloadOptions m_options;
    QString m_url;
    QString m_localPath;
    ProgressCallback m_callback;
    mutable std::mutex m_attemptsMutex;
    std::vector<DownloadAttempt> m_attempts; // under m_attemptsMutex
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_succeeded{false};
    DownloadStartProblem m_startProblem = DownloadStartProblem::None;
    // The curl multi handle the worker drives; made before the worker starts and freed after it
    // has been joined, so the destructor can wake it from the owner's thread.
    struct MultiDeleter {
        void operator()(void* multi) const;
    };
    std::unique_ptr<void, MultiDeleter> m_multi;
    std::thread m_worker;
};

} // namespace qarlin
