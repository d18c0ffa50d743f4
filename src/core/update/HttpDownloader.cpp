/*
 * Passes one download on to an engine from the transfer module. Until startDownload() has made
 * that engine, the object answers as idle, without success and without attempts.
 */
#include "core/update/HttpDownloader.h"

#include "core/update/TransferEngines.h"

namespace qarlin {

HttpDownloader::HttpDownloader(DownloadOptions options) : m_options(std::move(options)) {}

HttpDownloader::~HttpDownloader() = default;

bool HttpDownloader::setCallback(ProgressCallback callback) {
    m_callback = std::move(callback);
    return true;
}

bool HttpDownloader::startDownload(const QString& url, const QString& localPath) {
    // An existing engine blocks another start, even if its own start failed. When no engines were
    // found m_engine stays null, so a later call may try again.
    if (url.isEmpty() || localPath.isEmpty() || m_engine)
        return false;
    m_localPath = localPath;
    const TransferEngines* engines = transferEngines();
    if (engines == nullptr) {
        m_startProblem = StartProblem::Library;
        return false;
    }
    m_engine = engines->newDownload(m_options);
    // The callback must be in place before the start, since the worker thread may report at once.
    m_engine->setCallback(std::move(m_callback));
    const bool started = m_engine->startDownload(url, localPath);
    m_startProblem = m_engine->startProblem();
    return started;
}

HttpDownloader::StartProblem HttpDownloader::startProblem() const {
    return m_startProblem;
}

bool HttpDownloader::isIdle() const {
    return !m_engine || m_engine->isIdle();
}

bool HttpDownloader::succeeded() const {
    return m_engine && m_engine->succeeded();
}

std::vector<DownloadAttempt> HttpDownloader::attempts() const {
    return m_engine ? m_engine->attempts() : std::vector<DownloadAttempt>();
}

} // namespace qarlin
