#include "core/update/CurlDownloader.h"

#include "core/update/HttpDownloader.h"

#include "core/platform/WriteAll.h"

#include <curl/curl.h>

#include <QFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <mutex>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace qarlin {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr long multiPollMs = 100;
constexpr long maxRedirects = 10;
constexpr std::uint64_t largestLength = 0xffffffffULL; // the length is a 32-bit number

// libcurl's global set-up, once per process; its result.
CURLcode initialiseCurl() {
    static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    return result;
}

bool isSuccessStatus(long status) {
    return status >= 200 && status < 300;
}

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

} // namespace

void CurlDownloader::MultiDeleter::operator()(void* multi) const {
    curl_multi_cleanup(static_cast<CURLM*>(multi));
}

// One run's transfer state, shared by the attempts: the local file, the one read buffer and the
// counts. An attempt "opens" the URL when a successful (2xx) response arrives; from then on it is
// the transfer, and its end is the run's terminal report. Any other status leaves the URL
// unopened, so the run goes on with the next route.
struct CurlDownloader::Transfer {
    using Problem = DownloadAttempt::Problem;

    explicit Transfer(CurlDownloader& owner) : downloader(owner) {}
    ~Transfer() { closeFile(); }

    CurlDownloader& downloader;
    CURL* easy = nullptr;
    bool opened = false;
    bool refusedStatus = false; // this attempt's answer was no success
    bool lengthKnown = true;    // the response announced its length
    bool terminal = false;      // the terminal report was made
    int fd = -1;
    std::array<char, HttpDownloader::readChunk> buffer{};
    std::size_t fill = 0;
    std::uint64_t received = 0; // bytes stored in the file
    std::uint64_t total = 0;
    SteadyClock::time_point lastByte = downloader.steadyNow();
    CURLcode result = CURLE_OK; // how libcurl ended the attempt
    QString reason;             // the reason phrase of the latest status line
    DownloadAttempt record;     // what the current attempt met
    std::array<char, CURL_ERROR_SIZE> errorText{};

    // A new attempt on `handle`: the counts of the run stay, the record starts afresh.
    void begin(CURL* handle, const QString& proxy) {
        easy = handle;
        lastByte = downloader.steadyNow();
        result = CURLE_OK;
        refusedStatus = false;
        reason.clear();
        record = DownloadAttempt{};
        record.proxy = proxy;
        errorText.fill('\0');
    }

    void closeFile() {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    // Completes the record with what libcurl knows and hands it to the downloader.
    void keepRecord(Problem problem) {
        record.problem = problem;
        if (easy != nullptr)
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &record.httpStatus);
        record.httpReason = reason;
        record.stored = received;
        record.networkError = QString::fromLocal8Bit(errorText.data());
        downloader.keep(record);
    }

    void finish(Problem problem) {
        const bool failed = problem != Problem::None;
        terminal = true;
        closeFile();
        keepRecord(problem);
        if (!failed)
            downloader.m_succeeded.store(true);
        downloader.report(ProgressEvent, received, total, failed);
    }

    // Ends the run as failed before a byte is stored.
    void refuse(Problem problem) {
        received = total = 0;
        finish(problem);
    }

    // The response has arrived: unless its status is no success (then the attempt ends unopened,
    // its body unstored), create the local file and read the announced length.
    bool open() {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        if (!isSuccessStatus(status)) {
            refusedStatus = true;
            keepRecord(Problem::HttpStatus);
            return false;
        }
        opened = true;
        curl_off_t length = -1;
        if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK)
            record.announced = length;
        fd = ::open(QFile::encodeName(downloader.m_localPath).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                    0666);
        if (fd < 0) {
            record.fileError = errno;
            refuse(Problem::LocalFile);
            return false;
        }
        if (length < 0) {
            if (downloader.m_options.lengthRequired) {
                refuse(Problem::NoLength);
                return false;
            }
            // The body's end tells its length: until then the reports carry a total of 0.
            lengthKnown = false;
            return true;
        }
        if (static_cast<std::uint64_t>(length) > std::min(largestLength, downloader.m_options.maxBytes)) {
            refuse(Problem::TooLarge);
            return false;
        }
        total = static_cast<std::uint64_t>(length);
        if (total == 0) {
            finish(Problem::None);
            return false;
        }
        downloader.report(ProgressEvent, 0, total, false);
        return true;
    }

    // Stores the buffered bytes; false (after the failed report) when the file refuses them.
    bool flush() {
        if (fill == 0)
            return true;
        errno = 0;
        if (!writeAll(fd, buffer.data(), fill)) {
            // A write that stores nothing without an error: the disk takes nothing more.
            record.fileError = errno != 0 ? errno : ENOSPC;
            fill = 0;
            finish(Problem::LocalFile);
            return false;
        }
        received += fill;
        fill = 0;
        return true;
    }

    // The first bytes of the body, for telling what came back instead of an archive.
    void noteBodyStart(const char* data, std::size_t size) {
        const qsizetype room = DownloadAttempt::bodyStartBytes - record.bodyStart.size();
        if (room > 0)
            record.bodyStart.append(data, std::min<qsizetype>(room, static_cast<qsizetype>(size)));
    }

    // libcurl's write callback: body bytes in pieces of any size, reported per full buffer.
    std::size_t take(const char* data, std::size_t size) {
        lastByte = downloader.steadyNow();
        noteBodyStart(data, size);
        if (!opened && !open())
            return 0;
        if (terminal)
            return 0;
        if (!lengthKnown)
            return takeUnannounced(data, size);
        std::size_t left = size;
        while (left > 0) {
            const std::uint64_t room =
                std::min<std::uint64_t>(HttpDownloader::readChunk - fill, total - received - fill);
            if (room == 0)
                break; // nothing beyond the announced length is stored
            const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(room, left));
            std::copy_n(data, piece, buffer.data() + fill);
            fill += piece;
            data += piece;
            left -= piece;
            if (fill == HttpDownloader::readChunk || received + fill == total) {
                if (!flush())
                    return 0;
                if (received == total) {
                    finish(Problem::None);
                    return size;
                }
                downloader.report(ProgressEvent, received, total, false);
            }
        }
        return size;
    }

    // A body of unannounced length, taken up to the cap and reported per full buffer with a
    // total of 0; conclude() makes the terminal report once it has ended.
    std::size_t takeUnannounced(const char* data, std::size_t size) {
        if (received + fill + size > std::min(largestLength, downloader.m_options.maxBytes)) {
            fill = 0;
            finish(Problem::TooLarge);
            return 0;
        }
        for (std::size_t left = size; left > 0;) {
            const std::size_t piece = std::min(HttpDownloader::readChunk - fill, left);
            std::copy_n(data, piece, buffer.data() + fill);
            fill += piece;
            data += piece;
            left -= piece;
            if (fill == HttpDownloader::readChunk) {
                if (!flush())
                    return 0;
                downloader.report(ProgressEvent, received, 0, false);
            }
        }
        return size;
    }

    // The attempt is over: make the report its end calls for.
    Outcome conclude() {
        if (downloader.m_cancelled.load())
            return Outcome::Cancelled;
        if (terminal)
            return Outcome::Reported;
        if (refusedStatus)
            return Outcome::NotOpened;
        if (!opened) {
            long response = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response);
            if (response == 0) {
                keepRecord(Problem::NoAnswer);
                return Outcome::NotOpened;
            }
            // A redirect that could not be followed (too many of them, a loop, a target libcurl
            // refuses) opens nothing: the last answer's body is no archive.
            if (result != CURLE_OK && response >= 300 && response < 400) {
                keepRecord(Problem::Redirect);
                return Outcome::NotOpened;
            }
            if (!open())
                return refusedStatus ? Outcome::NotOpened : Outcome::Reported;
        }
        if (!flush())
            return Outcome::Reported;
        if (!lengthKnown && result == CURLE_OK) {
            // The body ended where the response said it does: that is its length.
            total = received;
            finish(Problem::None);
            return Outcome::Reported;
        }
        // The data ended, stalled or broke off before the announced length.
        finish(Problem::CutOff);
        return Outcome::Reported;
    }

    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self) {
        return static_cast<Transfer*>(self)->take(data, size * count);
    }
    // Header lines; a status line ("HTTP/1.1 404 Not Found") gives the reason phrase.
    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
        transfer->lastByte = transfer->downloader.steadyNow();
        const QByteArrayView line(data, static_cast<qsizetype>(size * count));
        if (line.startsWith("HTTP/")) {
            const QList<QByteArray> parts = line.toByteArray().trimmed().split(' ');
            transfer->reason = QString::fromLatin1(parts.mid(2).join(' ')).left(100);
        }
        return size * count;
    }
    // Non-zero aborts the transfer: on cancellation, and when nothing arrived for too long.
    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        auto* transfer = static_cast<Transfer*>(self);
        if (transfer->downloader.m_cancelled.load())
            return 1;
        if (!transfer->terminal &&
            transfer->downloader.steadyNow() - transfer->lastByte > transfer->downloader.m_options.stallTimeout) {
            transfer->record.stalled = true;
            return 1;
        }
        return 0;
    }

    // Routes libcurl's callbacks and its error message into this transfer.
    void attach() {
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorText.data());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    }
};

namespace {

// The request as the platform's HTTP layer made it: an uncached GET that follows redirects
// (HTTP only), fails when slow, and never shares a connection.
void setRequestOptions(CURL* e, const QString& url, const DownloadOptions& options) {
    curl_easy_setopt(e, CURLOPT_URL, url.toUtf8().constData()); // libcurl copies the strings it is given
    curl_easy_setopt(e, CURLOPT_USERAGENT, HttpDownloader::userAgent);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // Cancelling must not wait for a name lookup still running in libcurl's resolver thread.
    curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeout.count()));
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, options.lowSpeedLimit);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.lowSpeedTime.count()));
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Only the last response's body reaches the file.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, maxRedirects);
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
}

// Through `proxy`, or with an empty proxy so that none from the environment is used.
void setRoute(CURL* e, const QString& proxy) {
    if (!proxy.isEmpty()) {
        curl_easy_setopt(e, CURLOPT_PROXY, proxy.toUtf8().constData());
        curl_easy_setopt(e, CURLOPT_PROXYPORT, 80L); // when the address names no port
        curl_easy_setopt(e, CURLOPT_NOPROXY, "");    // no bypass list, not even from the environment
    } else {
        curl_easy_setopt(e, CURLOPT_PROXY, "");
    }
}

} // namespace

CurlDownloader::CurlDownloader(DownloadOptions options) : m_options(std::move(options)) {}

CurlDownloader::~CurlDownloader() {
    m_cancelled.store(true);
    if (m_multi)
        curl_multi_wakeup(static_cast<CURLM*>(m_multi.get()));
    if (m_worker.joinable())
        m_worker.join();
}

bool CurlDownloader::setCallback(ProgressCallback callback) {
    m_callback = std::move(callback);
    return true;
}

bool CurlDownloader::startDownload(const QString& url, const QString& localPath) {
    if (url.isEmpty() || localPath.isEmpty() || m_worker.joinable())
        return false;
    m_url = url;
    m_localPath = localPath;
    // Here rather than in the constructor: a reload-only run builds a downloader too, and the
    // programs open libcurl only when something is downloaded.
    if (initialiseCurl() == CURLE_OK)
        m_multi.reset(curl_multi_init());
    if (!m_multi) {
        m_startProblem = DownloadStartProblem::Library;
        return false;
    }
    m_running.store(true);
    try {
        m_worker = std::thread(&CurlDownloader::run, this);
    } catch (const std::system_error&) {
        m_running.store(false);
        m_startProblem = DownloadStartProblem::Thread;
        return false;
    }
    return true;
}

std::chrono::steady_clock::time_point CurlDownloader::steadyNow() const {
    return m_options.steadyClock ? m_options.steadyClock() : SteadyClock::now();
}

bool CurlDownloader::isIdle() const {
    return !m_running.load();
}

std::vector<DownloadAttempt> CurlDownloader::attempts() const {
    const std::lock_guard<std::mutex> guard(m_attemptsMutex);
    return m_attempts;
}

void CurlDownloader::keep(const DownloadAttempt& attempt) {
    const std::lock_guard<std::mutex> guard(m_attemptsMutex);
    m_attempts.push_back(attempt);
}

void CurlDownloader::report(DownloadEventKind kind, std::uint64_t received, std::uint64_t total, bool failed,
                            QStringView text) {
    // Once destruction has begun the receiver may be gone: no more reports.
    if (m_callback && !m_cancelled.load())
        m_callback(kind, received, total, failed, text);
}

// Brings up the data connection; its status (connectedStatus allows a second proxied attempt).
int CurlDownloader::openConnection() {
    report(StatusEvent, 0, 0, false, QStringView(HttpDownloader::openingNetworkText));
    const int connection = m_options.connectionStep ? m_options.connectionStep(m_url) : 0;
    report(StatusEvent, 0, 0, false, QStringView(HttpDownloader::connectingText));
    return connection;
}

// Drives the transfer on the multi handle until it ends or the run is cancelled; false when
// libcurl would not take it.
bool CurlDownloader::perform(Transfer& transfer) {
    auto* multi = static_cast<CURLM*>(m_multi.get());
    if (curl_multi_add_handle(multi, transfer.easy) != CURLM_OK)
        return false;
    int running = 1;
    while (running > 0) {
        // The transfer-info callback aborts a cancelled transfer; this also covers the stages in
        // which libcurl does not call it.
        if (m_cancelled.load())
            break;
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            break;
        if (running > 0 && curl_multi_poll(multi, nullptr, 0, multiPollMs, nullptr) != CURLM_OK)
            break;
    }
    int queued = 0;
    while (const CURLMsg* message = curl_multi_info_read(multi, &queued))
        if (message->msg == CURLMSG_DONE && message->easy_handle == transfer.easy)
            transfer.result = message->data.result;
    return true;
}

// One attempt with a fresh root handle, through the carrier proxy or directly.
CurlDownloader::Outcome CurlDownloader::attempt(Transfer& transfer, bool viaProxy) {
    EasyHandle easy(curl_easy_init());
    if (!easy)
        return Outcome::NotOpened;
    HeaderList headers(curl_slist_append(nullptr, "Cache-Control: no-cache"));
    if (headers)
        curl_slist_append(headers.get(), "Pragma: no-cache");
    const QString proxy = viaProxy ? m_options.carrierProxy : QString();
    setRequestOptions(easy.get(), m_url, m_options);
    curl_easy_setopt(easy.get(), CURLOPT_HTTPHEADER, headers.get());
    setRoute(easy.get(), proxy);
    transfer.begin(easy.get(), proxy);
    transfer.attach();

    Outcome outcome = Outcome::NotOpened;
    if (perform(transfer)) {
        outcome = transfer.conclude();
        curl_multi_remove_handle(static_cast<CURLM*>(m_multi.get()), easy.get());
    } else {
        transfer.keepRecord(DownloadAttempt::Problem::NoAnswer);
    }
    transfer.easy = nullptr;
    return outcome;
}

void CurlDownloader::run() {
    const int connection = openConnection();
    Transfer transfer(*this);
    Outcome outcome = Outcome::NotOpened;
    if (!m_options.carrierProxy.isEmpty()) {
        outcome = attempt(transfer, true);
        if (outcome == Outcome::NotOpened && connection == HttpDownloader::connectedStatus)
            outcome = attempt(transfer, true);
    }
    if (outcome == Outcome::NotOpened)
        outcome = attempt(transfer, false);
    if (outcome == Outcome::NotOpened)
        report(ProgressEvent, 0, 0, true);
    m_running.store(false);
}

} // namespace qarlin
