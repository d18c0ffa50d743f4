/*
 * Runs HttpDownloader against real servers on the loopback interface and checks three things: the
 * reports it makes, the file it leaves and the attempts it records. A typical test describes the
 * server's answer as an HttpReply, starts a server from it, has download() run a fresh downloader
 * until it is idle, and compares the returned DownloadRun with the expected counts, file and
 * attempts. expectWellFormed() checks the order of reports that finished runs share, so the tests
 * state just what differs. The refusal and cancellation tests drive the downloader themselves,
 * because they look at it between calls or destroy it in the middle of a run. Servers, folders and
 * logs are declared before the downloader that uses them, so that they outlive it.
 */
#include "core/update/HttpDownloader.h"

#include "ChildProcess.h"
#include "DownloadReports.h"
#include "LoopbackHttpServer.h"
#include "support/ClosedPort.h"
#include "support/FileSizeLimit.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <thread>

using namespace qarlin;
using namespace qarlin::test;
using qarlin::test::FileSizeLimit;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// One complete run of a fresh downloader.
struct DownloadRun {
    // What startDownload() returned. A refused start makes no reports, so this is checked before
    // the reports are looked at.
    bool started = false;
    bool succeeded = false;
    std::vector<Report> reports;
    // The same run without its two status texts, so that the tables of expected counts need not
    // list them.
    std::vector<Report> progress;
    // A progress report is terminal when it failed or when received equals total. That makes 0 of
    // 0 terminal too, so the single report of an empty body ends its run.
    int terminals = 0;
    std::vector<DownloadAttempt> attempts;
};

// Runs one download to its end and copies out what the tests check. The log gets the local path so
// that it can look at the file at the moment of the terminal report. The wait is checked with
// EXPECT_TRUE because the ASSERT_ macros return without a value and do not compile in a function
// that returns one.
DownloadRun download(const QString& url, const QString& localPath, DownloadOptions options = {}) {
    ReportLog log(localPath);
    DownloadRun run;
    {
        // The log lives outside this block because the downloader's callback records into it. The
        // reports are read after the block, when the downloader is gone, so a report made as late
        // as its destruction is counted too and would upset the count of terminal reports.
        HttpDownloader downloader(std::move(options));
        downloader.setCallback(log.receiver());
        run.started = downloader.startDownload(url, localPath);
        // A refused start leaves the downloader idle, so this wait ends at once and the refusal
        // shows up as started being false.
        EXPECT_TRUE(waitUntilIdle(downloader));
        run.succeeded = downloader.succeeded();
        run.attempts = downloader.attempts();
    }
    run.reports = log.reports();
    run.progress = log.progress();
    run.terminals = log.terminalCount();
    return run;
}

// Every run starts with the two status texts and ends with exactly one terminal report.
void expectWellFormed(const DownloadRun& run) {
    ASSERT_TRUE(run.started);
    // The shortest run has three reports, two status texts and one terminal report, as for an
    // empty body. Returning here on fewer keeps the indexing below within range.
    ASSERT_GE(run.reports.size(), 3U);
    EXPECT_EQ(run.reports[0].kind, StatusEvent);
    EXPECT_EQ(run.reports[0].text, u"正在打开网络功能..."_s);
    EXPECT_EQ(run.reports[1].kind, StatusEvent);
    EXPECT_EQ(run.reports[1].text, u"正在连接服务器..."_s);
    // Together with the next line this puts the terminal report at the end: there is one in the
    // whole run, and the last report is it. A second one, or one followed by further progress,
    // fails.
    EXPECT_EQ(run.terminals, 1);
    EXPECT_TRUE(run.reports.back().terminal());
    for (std::size_t i = 2; i < run.reports.size(); ++i)
        EXPECT_EQ(run.reports[i].kind, ProgressEvent);
}

// Reduces reports to pairs of received and total, so that one comparison with a table row covers
// the number of reports, their order and repeated counts.
std::vector<std::pair<std::uint64_t, std::uint64_t>> countsOf(const std::vector<Report>& reports) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> counts;
    for (const Report& report : reports)
        counts.emplace_back(report.received, report.total);
    return counts;
}

// ---------------------------------------------------------------------------------------------

struct LengthCase {
    std::int64_t length;
    // One report at 0, one for each 16384 bytes and one for a remainder: 16385 bytes give 0, 16384
    // and 16385. A length of exactly 16384 gives no third report, because the one for the full
    // buffer already has received equal to total.
    std::vector<std::uint64_t> received; // the counts of the progress reports, in order
};

// Googletest finds this overload by argument-dependent lookup and prints the parameter with it in
// its messages; without it the struct would appear as a dump of its bytes.
void PrintTo(const LengthCase& c, std::ostream* os) {
    *os << c.length << " bytes";
}

class BodyLengths : public ::testing::TestWithParam<LengthCase> {};

TEST_P(BodyLengths, OneReportPerFullBufferAndTheFileClosedAtTheEnd) {
    const std::int64_t length = GetParam().length;
    HttpReply reply;
    reply.patternSize = length;
    const LoopbackHttpServer server(reply);
    const TempDataFolder data;
    const QString path = data.filePath(u"showtime.zip"_s);

    const DownloadRun run = download(server.url(), path);
    expectWellFormed(run);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> expected;
    for (const std::uint64_t received : GetParam().received)
        expected.emplace_back(received, static_cast<std::uint64_t>(length));
    EXPECT_EQ(countsOf(run.progress), expected);
    const Report& last = run.reports.back();
    EXPECT_FALSE(last.failed);
    // The size and the open state were taken while the terminal report was being delivered,
    // whereas readFile() below looks after the downloader is gone. A file completed or closed a
    // little too late would pass there and fail here.
    EXPECT_EQ(last.fileSize, length) << "all bytes stored before the terminal report";
    EXPECT_FALSE(last.fileOpen) << "the file is closed before the terminal report";
    EXPECT_TRUE(run.succeeded);
    EXPECT_EQ(readFile(path), LoopbackHttpServer::pattern(length));
}

// The lengths lie at the edges of the 16384-byte buffer: nothing, less than one buffer, exactly
// one, one byte more, and five buffers plus 7 bytes, which is 81927 bytes in seven reports.
INSTANTIATE_TEST_SUITE_P(Table, BodyLengths,
                         ::testing::Values(LengthCase{0, {0}}, LengthCase{1, {0, 1}}, LengthCase{16384, {0, 16384}},
                                           LengthCase{16385, {0, 16384, 16385}},
                                           LengthCase{
                                               5 * 16384 + 7,
                                               {0, 16384, 2 * 16384, 3 * 16384, 4 * 16384, 5 * 16384, 5 * 16384 + 7}}));

TEST(HttpDownloader, LargeBodyIsStreamedWhole) {
    constexpr std::int64_t length = 3 * 1024 * 1024 + 5;
    HttpReply reply;
    reply.patternSize = length;
    const LoopbackHttpServer server(reply);
    const TempDataFolder data;
    const QString path = data.filePath(u"big.bin"_s);
    const DownloadRun run = download(server.url(), path);
    expectWellFormed(run);
    // 3145733 bytes are 192 full buffers and 5 bytes over, so 194 reports are expected: the one at
    // 0, the 192 and the one for the rest. The formula needs a length that is no multiple of
    // 16384; a multiple would have one report fewer.
    EXPECT_EQ(run.progress.size(), 2U + length / 16384);
    EXPECT_FALSE(run.reports.back().failed);
    EXPECT_EQ(readFile(path), LoopbackHttpServer::pattern(length));
}

TEST(HttpDownloader, SendsAnUncachedGet) {
    HttpReply reply;
    reply.body = "PK archive bytes";
    const LoopbackHttpServer server(reply);
    const TempDataFolder data;
    const QString path = data.filePath(u"showtime.zip"_s);

    const DownloadRun run = download(server.url(), path);
    expectWellFormed(run);
    EXPECT_FALSE(run.reports.back().failed);
    EXPECT_EQ(readFile(path), reply.body);
    // Stops the test before front() is called on an empty list, and shows that the file came from
    // a single request.
    ASSERT_EQ(server.requests().size(), 1U);
    const QByteArray request = server.requests().front();
    EXPECT_TRUE(request.startsWith("GET /download/showtime.zip HTTP/1.1\r\n")) << request.constData();
    // The line ends on both sides are part of the search, so the whole header line has to match: a
    // longer value, or another header whose name merely ends in these words, does not count.
    EXPECT_TRUE(request.contains("\r\nUser-Agent: Internet Downloader\r\n")) << request.constData();
    EXPECT_TRUE(request.contains("\r\nCache-Control: no-cache\r\n")) << request.constData();
    EXPECT_TRUE(request.contains("\r\nPragma: no-cache\r\n")) << request.constData();
}

TEST(HttpDownloader, FollowsARedirectAndStoresOnlyTheFinalBody) {
    HttpReply moved;
    moved.status = "302 Found";
    moved.body = "<html>moved</html>";
    moved.extraHeaders = "Location: /download/final.zip\r\n";
    HttpReply archive;
    archive.patternSize = 20000;
    // The replies are served in order: the first request gets the redirect, the second one the
    // archive.
    const LoopbackHttpServer server(std::vector<HttpReply>{moved, archive});
    const TempDataFolder data;
    const QString path = data.filePath(u"showtime.zip"_s);
    const DownloadRun run = download(server.url(), path);
    expectWellFormed(run);
    EXPECT_FALSE(run.reports.back().failed);
    // The counts start once and have one total, so the body of the redirect is neither counted nor
    // reported. 20000 bytes are one full buffer of 16384 and a rest of 3616.
    EXPECT_EQ(countsOf(run.progress),
              (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 20000}, {16384, 20000}, {20000, 20000}}));
    EXPECT_EQ(readFile(path), LoopbackHttpServer::pattern(20000));
    ASSERT_EQ(server.requests().size(), 2U);
    EXPECT_TRUE(server.requests()[1].startsWith("GET /download/final.zip "));
}

// ---------------------------------------------------------------------------------------------

struct FailureCase {
    const char* label;
    HttpReply reply;
    // False: the test aims at a closed port instead and the reply is not served.
    bool serverRuns;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> progress; // with the failed report last
    qint64 fileSize;                                               // -1: no file
    // What the one (direct) attempt is recorded to have met.
    DownloadAttempt::Problem problem;
    long httpStatus;
    // The length recorded for the attempt. It is -1 where the answer had none, and also where the
    // status was refused: the 404 page is sent with a length of 1000 and still -1 is expected.
    std::int64_t announced;
    // The rows in which body bytes arrive expect 200, although between 300 and 20000 bytes came,
    // so what is kept has a bound of its own. It does not depend on the file: NoLength keeps 200
    // bytes while its file stays empty.
    qsizetype bodyStart; // bytes of the body's start kept, stored or not
    // Tells apart two ways to end as CutOff: true when the stall time-out gave up on a connection
    // still open, false when the server closed it.
    bool stalled = false;
    const char* reason = "OK"; // the status line's reason phrase
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.label;
}

// Builds an answer with a pattern body. closeAfter and stallAfter are positions in the body at
// which the server closes the connection or stops sending; -1 means neither, because 0 is a real
// position: replyOf(100, 0) announces 100 bytes and closes right after the headers. replyOf(40000,
// 20000) announces 40000 and sends half of them.
HttpReply replyOf(std::int64_t size, std::int64_t closeAfter = -1, std::int64_t stallAfter = -1, bool sendLength = true,
                  QByteArray status = "200 OK") {
    HttpReply reply;
    reply.status = std::move(status);
    reply.patternSize = size;
    reply.closeAfter = closeAfter;
    reply.stallAfter = stallAfter;
    reply.sendLength = sendLength;
    return reply;
}

class FailedRuns : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailedRuns, EndWithOneFailedReportAndLeaveWhatArrived) {
    const FailureCase& c = GetParam();
    const TempDataFolder data;
    const QString path = data.filePath(u"showtime.zip"_s);
    DownloadOptions options;
    options.connectTimeout = 2000ms;
    // The stall time-out (60 s) is seen once the server has stopped sending, and not before; the
    // low-speed limit and the server's lifetime lie beyond the test's time-out, so only the stall
    // time-out can end a stalled transfer in time.
    if (c.reply.stallAfter >= 0)
        options.steadyClock = clockJumpingAt(path, c.reply.stallAfter);
    options.lowSpeedTime = std::chrono::hours(24);

    DownloadRun run;
    if (c.serverRuns) {
        const LoopbackHttpServer server(c.reply, 8, std::chrono::hours(1));
        run = download(server.url(), path, options);
    } else {
        const ClosedPort closed;
        run = download(u"http://127.0.0.1:%1/download/showtime.zip"_s.arg(closed.port()), path, options);
    }
    expectWellFormed(run);
    EXPECT_TRUE(run.reports.back().failed);
    EXPECT_FALSE(run.succeeded);
    // The failed report carries the count reached so far, so it can equal the one before it:
    // CloseAfterTheHeaders gives {0, 100} twice, first as the opening report and then as the
    // failure. Where no length was accepted there is just {0, 0}.
    EXPECT_EQ(countsOf(run.progress), c.progress);
    EXPECT_EQ(run.reports.back().fileSize, c.fileSize);
    EXPECT_FALSE(run.reports.back().fileOpen);
    if (c.fileSize > 0) {
        EXPECT_EQ(readFile(path), LoopbackHttpServer::pattern(c.fileSize)) << "the partial file stays";
    }
    ASSERT_EQ(run.attempts.size(), 1U);
    const DownloadAttempt& attempt = run.attempts[0];
    EXPECT_EQ(attempt.problem, c.problem);
    EXPECT_EQ(attempt.httpStatus, c.httpStatus);
    EXPECT_EQ(attempt.announced, c.announced);
    // A missing file is -1 in the table but means 0 bytes stored. Without the max the cast would
    // turn -1 into the largest 64-bit number.
    EXPECT_EQ(attempt.stored, static_cast<std::uint64_t>(std::max<qint64>(c.fileSize, 0)));
    EXPECT_EQ(attempt.stalled, c.stalled);
    EXPECT_TRUE(attempt.proxy.isEmpty());
    EXPECT_EQ(attempt.bodyStart, LoopbackHttpServer::pattern(c.bodyStart)) << "the first bytes of what came";
    EXPECT_EQ(attempt.httpReason.toStdString(), c.reason);
    // Only a failure of libcurl's own has its message; a refused status or length has none.
    EXPECT_EQ(attempt.networkError.isEmpty(),
              c.problem == DownloadAttempt::Problem::NoLength || c.problem == DownloadAttempt::Problem::HttpStatus)
        << attempt.networkError.toStdString();
}

// The bytes that do not fill a buffer are still stored before a cut-off is reported: in EarlyClose
// 16384 bytes fill one buffer, the other 3616 follow, and file and last report both say 20000. The
// file size also shows how far an answer got. Nothing listening or a refused status leaves no file
// (-1), while a missing length or a close after the headers leaves an empty one (0).
INSTANTIATE_TEST_SUITE_P(
    Table, FailedRuns,
    ::testing::Values(
        FailureCase{"EarlyClose",
                    replyOf(40000, 20000),
                    true,
                    {{0, 40000}, {16384, 40000}, {20000, 40000}},
                    20000,
                    DownloadAttempt::Problem::CutOff,
                    200,
                    40000,
                    200},
        FailureCase{"CloseAfterTheHeaders",
                    replyOf(100, 0),
                    true,
                    {{0, 100}, {0, 100}},
                    0,
                    DownloadAttempt::Problem::CutOff,
                    200,
                    100,
                    0},
        FailureCase{"NoLength",
                    replyOf(1000, -1, -1, false),
                    true,
                    {{0, 0}},
                    0,
                    DownloadAttempt::Problem::NoLength,
                    200,
                    -1,
                    200},
        FailureCase{"Stall",
                    replyOf(50000, -1, 16384),
                    true,
                    {{0, 50000}, {16384, 50000}, {16384, 50000}},
                    16384,
                    DownloadAttempt::Problem::CutOff,
                    200,
                    50000,
                    200,
                    true},
        FailureCase{"NobodyListens", {}, false, {{0, 0}}, -1, DownloadAttempt::Problem::NoAnswer, 0, -1, 0, false, ""},
        // An answer that is no success stores nothing (no file is made) and keeps
        // the start of its body for the failure's description.
        FailureCase{"NotFoundPage",
                    replyOf(1000, -1, -1, true, "404 Not Found"),
                    true,
                    {{0, 0}},
                    -1,
                    DownloadAttempt::Problem::HttpStatus,
                    404,
                    -1,
                    200,
                    false,
                    "Not Found"},
        FailureCase{"ServerErrorWithoutBody",
                    replyOf(0, -1, -1, true, "500 Internal Server Error"),
                    true,
                    {{0, 0}},
                    -1,
                    DownloadAttempt::Problem::HttpStatus,
                    500,
                    -1,
                    0,
                    false,
                    "Internal Server Error"},
        // A redirect without a target is not followed: it is the answer.
        FailureCase{"RedirectWithoutTarget",
                    replyOf(300, -1, -1, true, "300 Multiple Choices"),
                    true,
                    {{0, 0}},
                    -1,
                    DownloadAttempt::Problem::HttpStatus,
                    300,
                    -1,
                    200,
                    false,
                    "Multiple Choices"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.label; });

// ---------------------------------------------------------------------------------------------
// Transfers that a hostile server would keep going for ever, or make fill the disk, end as
// failed downloads within seconds (the low-speed time is shortened from 60 s to 2 s here).

struct EndlessCase {
    const char* label;
    HttpReply reply;
    // Zero where the answer is turned down before its body is taken. The dripping transfer is
    // ended in the middle of its body and keeps its total of 100000.
    std::uint64_t announced; // the total of the terminal report
    // An upper bound, because the number of bytes that drip in before the transfer is given up
    // depends on timing: 2 s at one byte per 50 ms are about 40 bytes, well below the 1000
    // allowed. A file that was never made counts as -1 and passes too.
    qint64 largestFile;      // the local file holds at most this many bytes
    int connections;         // the server saw this many requests
    // Handed to DownloadOptions::maxBytes for each case, so a row can lift the cap to see what
    // else refuses the transfer.
    std::uint64_t maxBytes = 64 * 1024 * 1024;
};

void PrintTo(const EndlessCase& c, std::ostream* os) {
    *os << c.label;
}

// Here the announced length can differ from the body's size; -1 announces the true size, as in
// LengthOverTheCap. dripMs is the pause between bytes, with 0 for a body sent without pauses.
HttpReply endlessReply(std::int64_t size, std::int64_t announced, int dripMs, QByteArray status = "200 OK",
                       QByteArray headers = {}) {
    HttpReply reply;
    reply.status = std::move(status);
    reply.patternSize = size;
    reply.announcedLength = announced;
    reply.dripMs = dripMs;
    reply.extraHeaders = std::move(headers);
    return reply;
}

class EndlessTransfers : public ::testing::TestWithParam<EndlessCase> {};

// A file a redirect may point at ("@SECRET@" in a Location header): it must never be copied.
const QByteArray secret = "a local file, not for the download\n";

TEST_P(EndlessTransfers, FailWithinSeconds) {
    const EndlessCase& c = GetParam();
    const TempDataFolder data;
    const QString secretPath = data.write(u"secret.txt"_s, secret);
    HttpReply reply = c.reply;
    // The table is built before the test's folder exists, so the address of the secret file can
    // only be filled in now, on a copy of the reply. toEncoded() gives the file URL in the form a
    // header can carry. Replies without the mark stay as they are.
    reply.extraHeaders.replace("@SECRET@", QUrl::fromLocalFile(secretPath).toEncoded());
    const LoopbackHttpServer server(reply, 20, 60s);
    const QString path = data.filePath(u"showtime.zip"_s);
    DownloadOptions options;
    options.lowSpeedTime = 2s;
    options.maxBytes = c.maxBytes;
    // No bound on the time taken here: a transfer that never ends runs into the test's time-out.
    const DownloadRun run = download(server.url(), path, options);

    expectWellFormed(run);
    EXPECT_TRUE(run.reports.back().failed);
    EXPECT_FALSE(run.succeeded);
    EXPECT_EQ(run.reports.back().total, c.announced);
    EXPECT_LE(run.reports.back().fileSize, c.largestFile);
    EXPECT_NE(readFile(path), secret);
    // Shows how often the downloader really asked. RedirectLoop expects 11, the first request and
    // the ten redirects followed; the other rows expect 1, so a silent retry after a failure would
    // be noticed.
    EXPECT_EQ(server.connections(), c.connections);
}

constexpr std::int64_t mebibyte = 1024 * 1024;

// Two limits are kept apart here. 0xffffffff still fits into 32 bits, so it is the byte cap that
// refuses it. 4 * 1024 * mebibyte is one more, 4294967296, and with maxBytes at its largest value
// only the width of the length is left to refuse it. LengthOverTheCap announces 67108865 bytes,
// one over the cap, so a comparison that is off by one shows up.
INSTANTIATE_TEST_SUITE_P(
    Table, EndlessTransfers,
    ::testing::Values(
        // One byte per 50 ms: never 60 s without data, but far below 1 KiB/s.
        EndlessCase{"DripsBelowTheLowSpeed", endlessReply(100000, -1, 50), 100000, 1000, 1},
        // More than the 64 MiB an archive may have: refused before a byte is stored.
        EndlessCase{"LengthOverTheCap", endlessReply(64 * mebibyte + 1, -1, 0), 0, 0, 1},
        EndlessCase{"FourGibibytesAnnouncedEndlessBody", endlessReply(4 * 1024 * mebibyte, 0xffffffffLL, 0), 0, 0, 1},
        // The length is a 32-bit number: 4 GiB is refused even without a byte cap.
        EndlessCase{"OverFourGibibytesWithoutACap", endlessReply(1000, 4 * 1024 * mebibyte, 0), 0, 0, 1,
                    std::numeric_limits<std::uint64_t>::max()},
        // Redirects lead to HTTP only: one to a local file fails and copies nothing.
        EndlessCase{"RedirectToALocalFile", endlessReply(0, -1, 0, "302 Found", "Location: @SECRET@\r\n"), 0, 0, 1},
        // Every answer redirects to itself: after the allowed ten redirects it is a failure.
        EndlessCase{"RedirectLoop", endlessReply(0, -1, 0, "302 Found", "Location: /download/showtime.zip\r\n"), 0, 0,
                    11}),
    [](const ::testing::TestParamInfo<EndlessCase>& info) { return info.param.label; });

// ---------------------------------------------------------------------------------------------
// Routes: through the carrier proxy (once, or twice when the connection step reports 16), then
// directly.

struct RouteCase {
    const char* label;
    // What the connection step returns. 16 allows a second attempt through the proxy; the other
    // values in the table, 0 and 3, lead to one.
    int connectionStatus;
    bool proxyListens; // a proxy that accepts and closes every connection; else a closed port
    bool originListens;
    // Counted by the listening proxy. With a closed port nobody counts, so ProxyRefusedConnected
    // relies on the recorded attempts instead.
    int proxyConnections;
};

void PrintTo(const RouteCase& c, std::ostream* os) {
    *os << c.label;
}

class Routes : public ::testing::TestWithParam<RouteCase> {};

TEST_P(Routes, ProxyAttemptsThenTheDirectOne) {
    const RouteCase& c = GetParam();
    HttpReply closer;
    closer.acceptAndClose = true;
    // Both servers and both closed ports are made for every case, and the URL and the proxy
    // address choose among them. A server that was not chosen must have seen no connection at the
    // end.
    const LoopbackHttpServer proxy(closer);
    HttpReply reply;
    reply.body = "PK archive bytes";
    const LoopbackHttpServer origin(reply);
    const ClosedPort closedOrigin;
    const ClosedPort closedProxy;
    const QString url =
        c.originListens ? origin.url() : u"http://127.0.0.1:%1/download/showtime.zip"_s.arg(closedOrigin.port());

    DownloadOptions options;
    options.carrierProxy = c.proxyListens ? proxy.address() : u"127.0.0.1:%1"_s.arg(closedProxy.port());
    int steps = 0;
    // Captures by reference, which works because download() destroys its downloader before it
    // returns, while url, c and steps live on in the test. For the same reason steps can be a
    // plain int: it is read after the run is over.
    options.connectionStep = [&](const QString& asked) {
        ++steps;
        EXPECT_EQ(asked, url);
        return c.connectionStatus;
    };
    const TempDataFolder data;
    const DownloadRun run = download(url, data.filePath(u"showtime.zip"_s), options);
    expectWellFormed(run);
    // The step is asked once for a run, not once for each proxied attempt: the count is 1 also
    // where its answer of 16 leads to two of them.
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(proxy.connections(), c.proxyListens ? c.proxyConnections : 0);
    EXPECT_EQ(run.reports.back().failed, !c.originListens);
    EXPECT_EQ(origin.connections(), c.originListens ? 1 : 0);
    // Each attempt is kept, proxied ones first, the direct one last.
    const std::size_t proxied = c.connectionStatus == HttpDownloader::connectedStatus ? 2 : 1;
    // With status 16 this means three attempts, otherwise two. The assertion also guards the
    // indexing in the loop below.
    ASSERT_EQ(run.attempts.size(), proxied + 1);
    for (std::size_t i = 0; i < proxied; ++i) {
        EXPECT_EQ(run.attempts[i].proxy, options.carrierProxy);
        // A proxy that accepts and closes and one that refuses the connection are the same problem
        // here, since neither sent a status line. CutOff is for answers that had begun.
        EXPECT_EQ(run.attempts[i].problem, DownloadAttempt::Problem::NoAnswer);
        EXPECT_FALSE(run.attempts[i].networkError.isEmpty());
    }
    EXPECT_TRUE(run.attempts.back().proxy.isEmpty());
    EXPECT_EQ(run.attempts.back().problem,
              c.originListens ? DownloadAttempt::Problem::None : DownloadAttempt::Problem::NoAnswer);
    EXPECT_EQ(run.attempts.back().httpStatus, c.originListens ? 200 : 0);
}

// Status 3 is there to show that the second proxied attempt belongs to 16 and not to any value
// other than 0. NothingAnswers is the one row whose run fails, after two proxied attempts and the
// direct one.
INSTANTIATE_TEST_SUITE_P(Table, Routes,
                         ::testing::Values(RouteCase{"ProxyClosesNotConnected", 0, true, true, 1},
                                           RouteCase{"ProxyClosesConnected", 16, true, true, 2},
                                           RouteCase{"ProxyRefusedConnected", 16, false, true, 0},
                                           RouteCase{"OtherStatusOneProxyTry", 3, true, true, 1},
                                           RouteCase{"NothingAnswers", 16, true, false, 2}),
                         [](const ::testing::TestParamInfo<RouteCase>& info) { return info.param.label; });

TEST(HttpDownloader, EnvironmentNeitherAddsNorBypassesTheProxy) {
    HttpReply closer;
    closer.acceptAndClose = true;
    // Plays two parts: in the first block it is the environment's proxy, which must not be
    // contacted, and in the second the carrier proxy, which must be. Its count runs on across both
    // blocks, from 0 to 1.
    const LoopbackHttpServer trap(closer);
    HttpReply reply;
    reply.body = "body";
    const LoopbackHttpServer origin(reply, 4);
    const TempDataFolder data;
    {
        // No carrier proxy: the one direct attempt ignores the environment's proxies.
        const QByteArray trapUrl = "http://" + trap.address().toLatin1();
        // libcurl takes its proxy from variables such as these unless it is told otherwise, so a
        // downloader that left the proxy option unset would end up at the trap.
        const ScopedEnvironment http("http_proxy", trapUrl);
        const ScopedEnvironment all("ALL_PROXY", trapUrl);
        const DownloadRun run = download(origin.url(), data.filePath(u"a.zip"_s));
        expectWellFormed(run);
        EXPECT_FALSE(run.reports.back().failed);
        EXPECT_EQ(trap.connections(), 0);
    }
    {
        // A carrier proxy is used even for hosts that no_proxy names.
        const ScopedEnvironment noProxy("no_proxy", "127.0.0.1,localhost");
        // The origin's host is on the no_proxy list, so a downloader that honoured the list would
        // go straight to the origin and the trap would still count 0.
        DownloadOptions options;
        options.carrierProxy = trap.address();
        const DownloadRun run = download(origin.url(), data.filePath(u"b.zip"_s), options);
        expectWellFormed(run);
        // No connection step is set in these options, and the proxy is tried once before the
        // direct route.
        EXPECT_EQ(trap.connections(), 1);
        EXPECT_FALSE(run.reports.back().failed) << "then directly";
    }
    // One direct request from each block. The proxied attempt of the second run ended at the trap
    // and did not reach the origin.
    EXPECT_EQ(origin.connections(), 2);
}

// ---------------------------------------------------------------------------------------------

bool portAnswers(std::uint16_t port) {
    // Finds out whether something accepts connections on the port by making one and closing it
    // again without sending anything. SOCK_CLOEXEC keeps the descriptor from being passed on to a
    // program started meanwhile. Port and address go into the structure in network byte order,
    // hence htons and htonl.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// Debian's tinyproxy on a free loopback port, in the foreground, stopped at the end. It binds its
// port itself, so the port is free for a moment before it starts: when another process takes it
// then, tinyproxy ends at once and is started again on another one.
class Tinyproxy final {
public:
    Tinyproxy() {
        // Tries up to five ports, one after the other. The inner loop is left when tinyproxy
        // answers or when its process has ended; in the second case the next turn takes a new
        // port. If all five fail, ready() stays false and the test reports it.
        for (int attempt = 0; attempt < 5 && !m_ready; ++attempt) {
            m_port = ClosedPort().port();
            // The port has to be chosen before this line, because arguments() writes it into the
            // configuration. On a later turn the assignment also destroys the previous
            // ChildProcess, whose program has already ended by then.
            m_process = std::make_unique<ChildProcess>(program(), arguments());
            // Ready once it answers; the test's time-out bounds a tinyproxy that never does.
            while (m_process->running() && !m_ready) {
                m_ready = portAnswers(m_port);
                if (!m_ready)
                    std::this_thread::sleep_for(20ms);
            }
        }
    }

    bool ready() const { return m_ready; }
    QString address() const { return u"127.0.0.1:%1"_s.arg(m_port); }

private:
    // The two folders are searched instead of PATH, which often lacks /usr/sbin for ordinary
    // users. Where neither has the program, the result is an empty string.
    static QString program() { return QStandardPaths::findExecutable(u"tinyproxy"_s, {u"/usr/bin"_s, u"/usr/sbin"_s}); }
    QStringList arguments() {
        const QString config = m_dir.filePath(u"tinyproxy.conf"_s);
        // WriteOnly empties an existing file, so a further attempt replaces the old port. The file
        // is closed, and its buffered text written out, when this function returns, which is
        // before the process that reads it is started.
        QFile file(config);
        if (file.open(QIODevice::WriteOnly))
            file.write("Port " + QByteArray::number(m_port) +
                       "\nListen 127.0.0.1\nAllow 127.0.0.1\nTimeout 10\nMaxClients 8\nLogLevel Error\n");
        // With -d tinyproxy does not turn itself into a daemon. It stays the very process that
        // ChildProcess started, so running() and the stop at destruction apply to it.
        return {u"-d"_s, u"-c"_s, config};
    }

    // Declared before m_process and therefore destroyed after it: the process is stopped before
    // the folder with its configuration is removed.
    QTemporaryDir m_dir;
    std::uint16_t m_port = 0;
    std::unique_ptr<ChildProcess> m_process;
    bool m_ready = false;
};

// The parameter is what the connection step returns. 0 and 16 must give the same result, because
// the number of proxied attempts allowed makes no difference once the first one succeeds.
class ThroughTinyproxy : public ::testing::TestWithParam<int> {};

TEST_P(ThroughTinyproxy, FetchesTheArchiveOnceThroughTheProxy) {
    Tinyproxy tinyproxy;
    ASSERT_TRUE(tinyproxy.ready()) << "tinyproxy (scripts/install-deps) did not start";
    HttpReply reply;
    reply.patternSize = 70000;
    const LoopbackHttpServer origin(reply);
    DownloadOptions options;
    options.carrierProxy = tinyproxy.address();
    options.connectionStep = [&](const QString&) { return GetParam(); };
    const TempDataFolder data;
    const QString path = data.filePath(u"showtime.zip"_s);

    const DownloadRun run = download(origin.url(), path, options);
    expectWellFormed(run);
    EXPECT_FALSE(run.reports.back().failed);
    EXPECT_EQ(readFile(path), LoopbackHttpServer::pattern(70000));
    // The first proxied attempt opened the URL, so there was no second one and no direct one.
    ASSERT_EQ(origin.requests().size(), 1U);
    // Tinyproxy names itself in the Via header of the requests it forwards, so finding its name
    // proves that this request did not come directly.
    EXPECT_TRUE(origin.requests().front().contains("tinyproxy")) << origin.requests().front().constData();
}

INSTANTIATE_TEST_SUITE_P(ConnectionStatus, ThroughTinyproxy, ::testing::Values(0, 16));

// ---------------------------------------------------------------------------------------------

TEST(HttpDownloader, StartRefusals) {
    HttpReply reply;
    reply.body = "x";
    const LoopbackHttpServer server(reply);
    const TempDataFolder data;
    // No callback is set, so this also shows that a run can succeed without one.
    HttpDownloader downloader;
    EXPECT_TRUE(downloader.isIdle());
    // Neither an empty URL nor an empty path counts as the downloader's one run: it stays idle
    // afterwards, and the valid start below is still accepted.
    EXPECT_FALSE(downloader.startDownload(QString(), data.filePath(u"a"_s)));
    EXPECT_FALSE(downloader.startDownload(server.url(), QString()));
    EXPECT_TRUE(downloader.isIdle());
    EXPECT_TRUE(downloader.startDownload(server.url(), data.filePath(u"a"_s)));
    EXPECT_EQ(downloader.localPath(), data.filePath(u"a"_s));
    // The first run may still be going or may already be over when this call comes, depending on
    // the machine. The refusal is expected in both cases.
    EXPECT_FALSE(downloader.startDownload(server.url(), data.filePath(u"b"_s))) << "one run per downloader";
    EXPECT_TRUE(waitUntilIdle(downloader));
    EXPECT_TRUE(downloader.succeeded());
}

// A file that cannot be made, or that takes no more (a full disk, here a file size limit), ends
// the run with the system's reason.
struct LocalFileCase {
    const char* label;
    const char16_t* path; // in the test's folder
    rlim_t sizeLimit;     // 0: none
    // The errno value expected in DownloadAttempt::fileError, such as ENOENT for a folder that
    // does not exist.
    int error;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
};

void PrintTo(const LocalFileCase& c, std::ostream* os) {
    *os << c.label;
}

class LocalFileFailures : public ::testing::TestWithParam<LocalFileCase> {};

TEST_P(LocalFileFailures, EndTheRunWithTheSystemsReason) {
    const LocalFileCase& c = GetParam();
    HttpReply reply;
    reply.patternSize = 50000;
    const LoopbackHttpServer server(reply);
    const TempDataFolder data;
    // Optional, so that rows without a limit run without one and the limit can be lifted before
    // the end of the test.
    std::optional<FileSizeLimit> limit;
    if (c.sizeLimit > 0)
        limit.emplace(c.sizeLimit);
    const DownloadRun run = download(server.url(), data.filePath(QString::fromUtf16(c.path)));
    // A file size limit holds for the whole process and not just for the downloader's file, so it
    // is lifted as soon as the run is over and before the checks.
    limit.reset();
    expectWellFormed(run);
    EXPECT_EQ(countsOf(run.progress), c.progress);
    EXPECT_TRUE(run.reports.back().failed);
    ASSERT_EQ(run.attempts.size(), 1U);
    EXPECT_EQ(run.attempts[0].problem, DownloadAttempt::Problem::LocalFile);
    EXPECT_EQ(run.attempts[0].fileError, c.error) << std::strerror(run.attempts[0].fileError);
}

// In MissingFolder the file cannot be made, so the run ends at {0, 0} before any total is
// reported. In FullDisk the first 16384 bytes fit below the limit of 20000, but the second buffer
// would reach 32768. Its write fails with EFBIG, and the failed report repeats the last count,
// 16384.
INSTANTIATE_TEST_SUITE_P(
    Table, LocalFileFailures,
    ::testing::Values(LocalFileCase{"MissingFolder", u"missing-folder/showtime.zip", 0, ENOENT, {{0, 0}}},
                      LocalFileCase{
                          "FullDisk", u"showtime.zip", 20000, EFBIG, {{0, 50000}, {16384, 50000}, {16384, 50000}}}),
    [](const ::testing::TestParamInfo<LocalFileCase>& info) { return info.param.label; });

// ---------------------------------------------------------------------------------------------
// Bodies without a length: refused where a length is required (the archive), taken up to the cap
// where not (a guide), chunked or ended by the closed connection.

struct UnannouncedCase {
    const char* label;
    HttpReply reply;
    bool lengthRequired;
    // The cap itself is still allowed: with 30000 a body of 30000 bytes succeeds, while one of
    // 30001 ends as TooLarge with at most 30000 bytes stored.
    std::uint64_t maxBytes;
    DownloadAttempt::Problem problem;
    // The reports in order; empty where libcurl's pieces decide them (a body refused part-way).
    std::vector<std::pair<std::uint64_t, std::uint64_t>> progress;
    qint64 stored; // the local file holds the body's first bytes: this many, or at most this many
};

void PrintTo(const UnannouncedCase& c, std::ostream* os) {
    *os << c.label;
}

// Without a length the end of the body is known from the last chunk, or, when not chunked, from
// the closed connection. That is why closeAfter on a chunked body makes it a cut-off one, whereas
// a plain body that ends with the connection is complete.
HttpReply unannounced(std::int64_t size, bool chunked, std::int64_t closeAfter = -1) {
    HttpReply reply;
    reply.patternSize = size;
    reply.sendLength = false;
    reply.chunked = chunked;
    reply.closeAfter = closeAfter;
    return reply;
}

class UnannouncedLengths : public ::testing::TestWithParam<UnannouncedCase> {};

TEST_P(UnannouncedLengths, AreTakenOnlyWhereNoLengthIsRequired) {
    const UnannouncedCase& c = GetParam();
    const LoopbackHttpServer server(c.reply);
    const TempDataFolder data;
    const QString path = data.filePath(u"guide"_s);
    DownloadOptions options;
    options.lengthRequired = c.lengthRequired;
    options.maxBytes = c.maxBytes;
    const DownloadRun run = download(server.url(), path, options);
    expectWellFormed(run);
    const bool ok = c.problem == DownloadAttempt::Problem::None;
    EXPECT_EQ(run.reports.back().failed, !ok);
    EXPECT_EQ(run.succeeded, ok);
    EXPECT_FALSE(run.reports.back().fileOpen);
    const QByteArray stored = readFile(path);
    // Compares the file with a pattern of its own size, which shows that it holds the start of the
    // body even in the rows where the exact size is not known beforehand.
    EXPECT_EQ(stored, LoopbackHttpServer::pattern(stored.size()));
    if (c.progress.empty()) {
        EXPECT_LE(stored.size(), c.stored);
        for (const Report& report : run.progress)
            EXPECT_EQ(report.total, 0U) << "no total is known before the end";
    } else {
        EXPECT_EQ(countsOf(run.progress), c.progress);
        EXPECT_EQ(stored.size(), c.stored);
    }
    ASSERT_EQ(run.attempts.size(), 1U);
    EXPECT_EQ(run.attempts[0].problem, c.problem);
    // Stays -1 in the successful rows too: the total in their last report comes from the bytes
    // received, not from a length the server gave.
    EXPECT_EQ(run.attempts[0].announced, -1);
}

// As long as no length is known the total is 0, and the last report of a successful run puts the
// received count there: Chunked ends with {40000, 40000}. These bodies have no opening {0, 0},
// which would already count as a terminal report; for EmptyChunkedBody it is the terminal report.
// A body that is cut off never learns its total and ends with {20000, 0}.
INSTANTIATE_TEST_SUITE_P(
    Table, UnannouncedLengths,
    ::testing::Values(
        UnannouncedCase{"ChunkedWhereALengthIsRequired",
                        unannounced(40000, true),
                        true,
                        64 * 1024 * 1024,
                        DownloadAttempt::Problem::NoLength,
                        {{0, 0}},
                        0},
        UnannouncedCase{"Chunked",
                        unannounced(40000, true),
                        false,
                        64 * 1024 * 1024,
                        DownloadAttempt::Problem::None,
                        {{16384, 0}, {32768, 0}, {40000, 40000}},
                        40000},
        UnannouncedCase{"EndedByTheClosedConnection",
                        unannounced(20000, false),
                        false,
                        64 * 1024 * 1024,
                        DownloadAttempt::Problem::None,
                        {{16384, 0}, {20000, 20000}},
                        20000},
        UnannouncedCase{
            "EmptyChunkedBody", unannounced(0, true), false, 1000, DownloadAttempt::Problem::None, {{0, 0}}, 0},
        UnannouncedCase{"ChunkedBodyAtTheCap",
                        unannounced(30000, true),
                        false,
                        30000,
                        DownloadAttempt::Problem::None,
                        {{16384, 0}, {30000, 30000}},
                        30000},
        UnannouncedCase{"ChunkedBodyOverTheCap",
                        unannounced(30001, true),
                        false,
                        30000,
                        DownloadAttempt::Problem::TooLarge,
                        {},
                        30000},
        UnannouncedCase{"EndlessChunkedBody",
                        unannounced(4LL * 1024 * 1024 * 1024, true),
                        false,
                        100000,
                        DownloadAttempt::Problem::TooLarge,
                        {},
                        100000},
        // The last chunk never came: cut off, however much arrived.
        UnannouncedCase{"ChunkedBodyCutOff",
                        unannounced(40000, true, 20000),
                        false,
                        64 * 1024 * 1024,
                        DownloadAttempt::Problem::CutOff,
                        {{16384, 0}, {20000, 0}},
                        20000}),
    [](const ::testing::TestParamInfo<UnannouncedCase>& info) { return info.param.label; });

// ---------------------------------------------------------------------------------------------
// A proxy that answers with an error counts as a failed attempt: the direct route comes next.

struct ProxyAnswerCase {
    const char* label;
    QByteArray status;
    int connectionStatus;
    // Also the number of failed attempts recorded before the direct one: 2 where the connection
    // status is 16, otherwise 1.
    int proxyRequests;
};

void PrintTo(const ProxyAnswerCase& c, std::ostream* os) {
    *os << c.label;
}

class ProxyAnswers : public ::testing::TestWithParam<ProxyAnswerCase> {};

TEST_P(ProxyAnswers, AnErrorThroughTheProxyIsFollowedByTheDirectRoute) {
    const ProxyAnswerCase& c = GetParam();
    HttpReply refusal;
    refusal.status = c.status;
    refusal.body = "<html>the gateway says no</html>";
    // An ordinary loopback server is enough as a proxy here, since it gives its refusal to
    // whatever is asked and never has to forward anything.
    const LoopbackHttpServer proxy(refusal);
    HttpReply reply;
    reply.patternSize = 20000;
    const LoopbackHttpServer origin(reply);
    DownloadOptions options;
    options.carrierProxy = proxy.address();
    options.connectionStep = [&](const QString&) { return c.connectionStatus; };
    const TempDataFolder data;
    const QString path = data.filePath(u"showtime.zip"_s);
    const DownloadRun run = download(origin.url(), path, options);
    expectWellFormed(run);
    EXPECT_FALSE(run.reports.back().failed);
    EXPECT_EQ(readFile(path), LoopbackHttpServer::pattern(20000)) << "only the direct answer's body is stored";
    EXPECT_EQ(proxy.connections(), c.proxyRequests);
    EXPECT_EQ(origin.connections(), 1);
    ASSERT_EQ(run.attempts.size(), static_cast<std::size_t>(c.proxyRequests + 1));
    for (int i = 0; i < c.proxyRequests; ++i) {
        const DownloadAttempt& attempt = run.attempts[static_cast<std::size_t>(i)];
        EXPECT_EQ(attempt.proxy, proxy.address());
        EXPECT_EQ(attempt.problem, DownloadAttempt::Problem::HttpStatus);
        // Puts the status line together again from its recorded parts, for example 502 and "Bad
        // Gateway", so that both are checked against the text the server was given.
        EXPECT_EQ(QByteArray::number(attempt.httpStatus) + ' ' + attempt.httpReason.toLatin1(), c.status);
        // The page is short enough to be kept whole. It is recorded with its attempt and does not
        // mix with the archive that the direct attempt stores.
        EXPECT_EQ(attempt.bodyStart, refusal.body);
    }
    EXPECT_EQ(run.attempts.back().problem, DownloadAttempt::Problem::None);
    EXPECT_TRUE(run.attempts.back().proxy.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Table, ProxyAnswers,
                         ::testing::Values(ProxyAnswerCase{"BadGateway", "502 Bad Gateway", 0, 1},
                                           ProxyAnswerCase{"ForbiddenTwiceWhenConnected", "403 Forbidden", 16, 2},
                                           ProxyAnswerCase{"NotFoundThroughTheProxy", "404 Not Found", 3, 1}),
                         [](const ::testing::TestParamInfo<ProxyAnswerCase>& info) { return info.param.label; });

struct CancelCase {
    const char* label;
    HttpReply reply;
    std::size_t progressBefore; // progress reports made before the cancellation
};

void PrintTo(const CancelCase& c, std::ostream* os) {
    *os << c.label;
}

HttpReply silentReply() {
    HttpReply reply;
    reply.neverAnswer = true;
    return reply;
}

class Cancellation : public ::testing::TestWithParam<CancelCase> {};

TEST_P(Cancellation, DestructionEndsTheRunWithoutFurtherReports) {
    // The server holds the connection until it is destroyed, after the downloader.
    const LoopbackHttpServer server(GetParam().reply, 8, std::chrono::hours(1));
    const TempDataFolder data;
    // Made without a local path, because the state of the file is looked at for terminal reports
    // and this test expects none.
    ReportLog log;
    // Limits far beyond the test's time-out: a transfer that was waited out instead of cancelled
    // makes the test time out.
    DownloadOptions options;
    options.stallTimeout = std::chrono::hours(24);
    options.lowSpeedTime = std::chrono::hours(24);
    // Every turn of the transfer loop looks at the clock: counting the looks counts the turns.
    std::atomic<int> turns{0};
    // The time is the real one and only the counting is added. The counter is atomic because the
    // transfer goes on while the test's own thread reads it, and it is declared before the
    // downloader so that it outlives the last call.
    options.steadyClock = [&turns] {
        ++turns;
        return std::chrono::steady_clock::now();
    };
    // Held by a pointer so that the test can choose the moment of destruction, while the log, the
    // counter and the server are still there.
    auto downloader = std::make_unique<HttpDownloader>(options);
    downloader->setCallback(log.receiver());
    ASSERT_TRUE(downloader->startDownload(server.url(), data.filePath(u"showtime.zip"_s)));
    // Wait until the run is where it should be cancelled: the request sent, the reports made.
    const auto until = std::chrono::steady_clock::now() + 10s;
    // Both conditions are needed: a request without its reports would be too early for the
    // stalling body, and the silent server never causes a progress report to wait for. The limit
    // of 10 s leaves it to the assertions below to say what was missing.
    while ((server.requests().empty() || log.progress().size() < GetParam().progressBefore) &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
    ASSERT_EQ(server.requests().size(), 1U);
    // A few more turns without a report: the run waits where it should be cancelled.
    const int seen = turns.load();
    while (turns.load() < seen + 3 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(5ms);
    ASSERT_GE(turns.load(), seen + 3);
    // Checked again after the extra turns: no further report came while the loop went round, so
    // this number is a sound base for the comparison after the destruction.
    ASSERT_EQ(log.progress().size(), GetParam().progressBefore);

    // Destroying the downloader is the cancellation. A cancelled run gets no terminal report, not
    // even a failed one, so a receiver must not wait for one after this point.
    downloader.reset();
    EXPECT_EQ(log.terminalCount(), 0);
    EXPECT_EQ(log.progress().size(), GetParam().progressBefore);
}

// The stalling body stops after 1000 bytes, less than one buffer of 16384, so the opening report
// at 0 is the only one made before the cancellation. The silent server sends no answer, hence no
// progress report at all.
INSTANTIATE_TEST_SUITE_P(Table, Cancellation,
                         ::testing::Values(CancelCase{"WhileWaitingForTheResponse", silentReply(), 0},
                                           CancelCase{"WhileTheBodyStalls", replyOf(100000, -1, 1000), 1}),
                         [](const ::testing::TestParamInfo<CancelCase>& info) { return info.param.label; });

} // namespace
