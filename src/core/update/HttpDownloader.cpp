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

void initialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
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

void HttpDownloader::MultiDeleter::operator()(void* multi) const {
    curl_multi_cleanup(static_cast<CURLM*>(multi));
}

// One run's transfer state, shared by the attempts: the local file, the one read buffer and the
// counts. An attempt "opens" the URL when a response arrives (the HTTP status is not examined);
// from then on it is the transfer, and its end is the run's terminal report.
struct HttpDownloader::Transfer {
    enum class Outcome { NotOpened, Reported, Cancelled };

    explicit Transfer(HttpDownloader& owner) : downloader(owner) {}
    ~Transfer() { closeFile(); }

    HttpDownloader& downloader;
    CURL* easy = nullptr;
    bool opened = false;
    bool terminal = false; // the terminal report was made
    int fd = -1;
    std::array<char, readChunk> buffer{};
    std::size_t fill = 0;
    std::uint64_t received = 0; // bytes stored in the file
    std::uint64_t total = 0;
    SteadyClock::time_point lastByte = SteadyClock::now();
    CURLcode result = CURLE_OK; // how libcurl ended the attempt

    void closeFile() {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }

    void finish(bool failed) {
        terminal = true;
        closeFile();
        if (!failed)
            downloader.m_succeeded.store(true);
        downloader.report(ProgressEvent, received, total, failed);
    }

    // The response has arrived: create the local file and read the announced length.
    bool open() {
        opened = true;
        fd = ::open(QFile::encodeName(downloader.m_localPath).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                    0666);
        if (fd < 0) {
            received = total = 0;
            finish(true);
            return false;
        }
        curl_off_t length = -1;
        if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0 ||
            static_cast<std::uint64_t>(length) > std::min(largestLength, downloader.m_options.maxBytes)) {
            received = total = 0;
            finish(true);
            return false;
        }
        total = static_cast<std::uint64_t>(length);
        if (total == 0) {
            finish(false);
            return false;
        }
        downloader.report(ProgressEvent, 0, total, false);
        return true;
    }

    // Stores the buffered bytes; false (after the failed report) when the file refuses them.
    bool flush() {
        if (fill == 0)
            return true;
        if (!writeAll(fd, buffer.data(), fill)) {
            fill = 0;
            finish(true);
            return false;
        }
        received += fill;
        fill = 0;
        return true;
    }

    // libcurl's write callback: body bytes in pieces of any size, reported per full buffer.
    std::size_t take(const char* data, std::size_t size) {
        lastByte = SteadyClock::now();
        if (!opened && !open())
            return 0;
        if (terminal)
            return 0;
        std::size_t left = size;
        while (left > 0) {
            const std::uint64_t room = std::min<std::uint64_t>(readChunk - fill, total - received - fill);
            if (room == 0)
                break; // nothing beyond the announced length is stored
            const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(room, left));
            std::copy_n(data, piece, buffer.data() + fill);
            fill += piece;
            data += piece;
            left -= piece;
            if (fill == readChunk || received + fill == total) {
                if (!flush())
                    return 0;
                if (received == total) {
                    finish(false);
                    return size;
                }
                downloader.report(ProgressEvent, received, total, false);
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
        if (!opened) {
            long response = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response);
            if (response == 0)
                return Outcome::NotOpened;
            // A redirect that could not be followed (too many of them, a loop, a target libcurl
            // refuses) ends the run with nothing: the last answer's body is no archive.
            if (result != CURLE_OK && response >= 300 && response < 400) {
                received = total = 0;
                finish(true);
                return Outcome::Reported;
            }
            if (!open())
                return Outcome::Reported;
        }
        // The data ended, stalled or broke off before the announced length.
        if (flush())
            finish(true);
        return Outcome::Reported;
    }

    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self) {
        return static_cast<Transfer*>(self)->take(data, size * count);
    }
    static std::size_t onHeader(char*, std::size_t size, std::size_t count, void* self) {
        static_cast<Transfer*>(self)->lastByte = SteadyClock::now();
        return size * count;
    }
    // Non-zero aborts the transfer: on cancellation, and when nothing arrived for too long.
    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        auto* transfer = static_cast<Transfer*>(self);
        if (transfer->downloader.m_cancelled.load())
            return 1;
        if (!transfer->terminal &&
            SteadyClock::now() - transfer->lastByte > transfer->downloader.m_options.stallTimeout)
            return 1;
        return 0;
    }
};

HttpDownloader::HttpDownloader(DownloadOptions options) : m_options(std::move(options)) {}

HttpDownloader::~HttpDownloader() {
    m_cancelled.store(true);
    if (m_multi)
        curl_multi_wakeup(static_cast<CURLM*>(m_multi.get()));
    if (m_worker.joinable())
        m_worker.join();
}

bool HttpDownloader::setCallback(ProgressCallback callback, void* userData) {
    m_callback = callback;
    m_userData = userData;
    return true;
}

bool HttpDownloader::startDownload(const QString& url, const QString& localPath) {
    if (url.isEmpty() || localPath.isEmpty() || m_worker.joinable())
        return false;
    m_url = url;
    m_localPath = localPath;
    // Here rather than in the constructor: a reload-only run builds a downloader too, and the
    // desktop program opens libcurl only when something is downloaded.
    initialiseCurl();
    m_multi.reset(curl_multi_init());
    if (!m_multi)
        return false;
    m_running.store(true);
    try {
        m_worker = std::thread(&HttpDownloader::run, this);
    } catch (const std::system_error&) {
        m_running.store(false);
        return false;
    }
    return true;
}

bool HttpDownloader::isIdle() const {
    return !m_running.load();
}

void HttpDownloader::report(DownloadEventKind kind, std::uint64_t received, std::uint64_t total, bool failed,
                            QStringView text) {
    // Once destruction has begun the receiver may be gone: no more reports.
    if (m_callback != nullptr && !m_cancelled.load())
        m_callback(kind, received, total, failed, text, m_userData);
}

void HttpDownloader::run() {
    report(StatusEvent, 0, 0, false, QStringView(openingNetworkText));
    const int connection = m_options.connectionStep ? m_options.connectionStep(m_url) : 0;
    report(StatusEvent, 0, 0, false, QStringView(connectingText));

    const QByteArray url = m_url.toUtf8();
    const QByteArray proxy = m_options.carrierProxy.toUtf8();
    auto* multi = static_cast<CURLM*>(m_multi.get());
    Transfer transfer(*this);

    // One attempt with a fresh root handle; `viaProxy` false sets an empty proxy so that no
    // proxy from the environment is used.
    const auto attempt = [&](bool viaProxy) -> Transfer::Outcome {
        EasyHandle easy(curl_easy_init());
        if (!easy)
            return Transfer::Outcome::NotOpened;
        HeaderList headers(curl_slist_append(nullptr, "Cache-Control: no-cache"));
        if (headers)
            curl_slist_append(headers.get(), "Pragma: no-cache");
        CURL* e = easy.get();
        curl_easy_setopt(e, CURLOPT_URL, url.constData());
        curl_easy_setopt(e, CURLOPT_USERAGENT, userAgent);
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        // Cancelling must not wait for a name lookup still running in libcurl's resolver thread.
        curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_options.connectTimeout.count()));
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, m_options.lowSpeedLimit);
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_options.lowSpeedTime.count()));
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        // Redirects are followed as the platform's HTTP layer did; only the last response's body
        // reaches the file.
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, maxRedirects);
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
        if (viaProxy) {
            curl_easy_setopt(e, CURLOPT_PROXY, proxy.constData());
            curl_easy_setopt(e, CURLOPT_PROXYPORT, 80L); // when the address names no port
            curl_easy_setopt(e, CURLOPT_NOPROXY, "");    // no bypass list, not even from the environment
        } else {
            curl_easy_setopt(e, CURLOPT_PROXY, "");
        }
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, &transfer);
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, &transfer);
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);

        transfer.easy = e;
        transfer.lastByte = SteadyClock::now();
        transfer.result = CURLE_OK;
        if (curl_multi_add_handle(multi, e) != CURLM_OK) {
            transfer.easy = nullptr;
            return Transfer::Outcome::NotOpened;
        }
        int running = 1;
        while (running > 0) {
            // The transfer-info callback aborts a cancelled transfer; this also covers the
            // stages in which libcurl does not call it.
            if (m_cancelled.load())
                break;
            if (curl_multi_perform(multi, &running) != CURLM_OK)
                break;
            if (running > 0 && curl_multi_poll(multi, nullptr, 0, multiPollMs, nullptr) != CURLM_OK)
                break;
        }
        int queued = 0;
        while (const CURLMsg* message = curl_multi_info_read(multi, &queued))
            if (message->msg == CURLMSG_DONE && message->easy_handle == e)
                transfer.result = message->data.result;
        const Transfer::Outcome outcome = transfer.conclude();
        curl_multi_remove_handle(multi, e);
        transfer.easy = nullptr;
        return outcome;
    };

    Transfer::Outcome outcome = Transfer::Outcome::NotOpened;
    if (!proxy.isEmpty()) {
        outcome = attempt(true);
        if (outcome == Transfer::Outcome::NotOpened && connection == connectedStatus)
            outcome = attempt(true);
    }
    if (outcome == Transfer::Outcome::NotOpened)
        outcome = attempt(false);
    if (outcome == Transfer::Outcome::NotOpened)
        report(ProgressEvent, 0, 0, true);
    m_running.store(false);
}

} // namespace qarlin
