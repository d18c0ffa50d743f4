#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

namespace qarlin {

enum DownloadEventKind : int {
    StatusEvent = 0,   // a status text
    ProgressEvent = 1, // a transfer report
};

// Receives the downloader's reports on its worker thread, synchronously: the worker goes on
// when the receiver returns. `text` is set in StatusEvent reports only and is valid during the
// call. The last report of a run is a ProgressEvent with received == total and failed clear
// (success) or with failed set; exactly one such report is made per run that is not cancelled.
using ProgressCallback = std::function<void(DownloadEventKind kind, std::uint64_t received, std::uint64_t total,
                                            bool failed, QStringView text)>;

// What one attempt of a run met: enough to tell the user why a download failed.
struct DownloadAttempt {
    enum class Problem {
        None,       // the whole body was stored
        NoAnswer,   // no response came back (networkError says why)
        HttpStatus, // the answer's status was no success (2xx); nothing was stored
        NoLength,   // the response announced no length, and one is required
        TooLarge,   // the response announced, or sent, more than a download may store
        LocalFile,  // the local file could not be created or written (fileError says why)
        CutOff,     // the body ended, stalled or broke off before the announced length
        Redirect,   // a redirect that could not be followed
    };
    static constexpr qsizetype bodyStartBytes = 200;

    QString proxy; // empty: fetched directly
    Problem problem = Problem::None;
    long httpStatus = 0;         // of the last response; 0 when none came
    QString httpReason;          // its reason phrase ("Not Found"); empty when it gave none
    std::int64_t announced = -1; // the announced length; -1 when none was read
    std::uint64_t stored = 0;    // bytes stored in the local file
    QByteArray bodyStart;        // the first bytes of the last response's body
    QString networkError;        // libcurl's message; empty when it had none
    int fileError = 0;           // LocalFile: the system's error number
    bool stalled = false;        // given up after no byte arrived for the stall time-out
};

struct DownloadOptions {
    // The carrier's gateway proxy ("host", "host:port" or a proxy URL); port 80 when none is
    // given. Empty: the proxied attempts are skipped and the URL is fetched directly.
    QString carrierProxy;
    // Brings up the data connection for the URL and returns the connection status
    // (HttpDownloader::connectedStatus allows a second proxied attempt). Empty: a no-op that
    // reports "not connected" (0).
    std::function<int(const QString& url)> connectionStep;
    std::chrono::milliseconds connectTimeout{15000};
    // A transfer that receives no byte for this long fails.
    std::chrono::milliseconds stallTimeout{60000};
    // Where the stall time-out reads the time; empty: std::chrono::steady_clock (tests move it).
    std::function<std::chrono::steady_clock::time_point()> steadyClock;
    // A transfer slower than lowSpeedLimit bytes per second over lowSpeedTime fails (a server
    // that drips a byte now and then never trips the stall time-out).
    long lowSpeedLimit = 1024;
    std::chrono::seconds lowSpeedTime{60};
    // A response announcing more than this fails before a byte is stored; no more is ever stored.
    std::uint64_t maxBytes = 64 * 1024 * 1024;
    // Whether a response must announce its length (Content-Length). Without one required, a body
    // sent chunked or ended by the closed connection is taken up to maxBytes: its progress
    // reports carry a total of 0 until the terminal one (received == total).
    bool lengthRequired = true;
};

// Why a download could not be started.
enum class DownloadStartProblem {
    None,
    Library, // the transfer module or libcurl could not be loaded or initialised
    Thread,  // the worker thread could not be created
};

} // namespace qarlin
