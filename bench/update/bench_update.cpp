// The update pipeline against the standard tools on the same input: installing a full-week
// archive with UpdateService::installArchive against `unzip -q -o`, and downloading a 20 MB body
// from a loopback server with HttpDownloader against `curl -s -o`. The tools run as processes and
// the pipeline in this one, so their start-up floor (`unzip -v`, `curl --version`) is measured too
// and taken off theirs in the ratios. Then the whole command, `qarlin-cli update` against a
// loopback server, against `curl -o` followed by `unzip -q -o` on the same archive, both timed as
// whole processes, beside the start of a bare QCoreApplication that the command pays before any
// of its work. Last the heap and peak RSS of 20 MB and 200 MB downloads, which should not
// grow with the body.
#include "BenchReport.h"
#include "LoopbackHttpServer.h"
#include "SampleWeekWriter.h"
#include "ScheduleArchiveBuilder.h"

#include "core/platform/Clock.h"
#include "core/schedule/ScheduleStore.h"
#include "core/update/HttpDownloader.h"
#include "core/update/UpdateService.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace qarlin;
using namespace Qt::StringLiterals;

namespace {

constexpr std::int64_t downloadBytes = 20LL * 1000 * 1000;

// Runs a program from PATH with its output discarded and waits for it; its exit status, -1 when
// it could not run.
int runTool(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A full week of listing files and its archive: "showtime/", 93 channel files and a readme.
struct WeekArchive {
    QTemporaryDir dir;
    QString archive;
    int members = 0;

    WeekArchive() {
        const QString folder = dir.filePath(u"week"_s);
        tools::SampleWeekWriter(QDate(2011, 4, 11)).writeAll(folder);
        QFile readme(folder + u"/readme.txt"_s);
        if (readme.open(QIODevice::WriteOnly))
            readme.write("Sample listings for the week of 2011-04-11.\n");
        readme.close();
        archive = dir.filePath(u"showtime.zip"_s);
        tools::ScheduleArchiveBuilder::build(folder, archive);
        members = 1 + static_cast<int>(QDir(folder).entryList(QDir::Files).size());
    }
};

WeekArchive& weekArchive() {
    static WeekArchive instance;
    return instance;
}

void InstallArchive(benchmark::State& state) {
    const WeekArchive& week = weekArchive();
    const FixedClock clock(QTimeZone("Asia/Shanghai"), 1302660000000); // Wednesday 2011-04-13
    int installed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir data;
        const ScheduleStore store(data.path(), clock);
        UpdateService service(store, QString());
        QDir(data.path()).mkpath(u"tmp"_s);
        const QString path = service.archivePath();
        QFile::copy(week.archive, path);
        state.ResumeTiming();

        service.installArchive(path);

        state.PauseTiming();
        installed = static_cast<int>(QDir(store.currentWeekFolder()).entryList(QDir::Files).size());
        state.ResumeTiming();
    }
    state.counters["members"] = week.members;
    state.counters["installed"] = installed;
}

void UnzipTool(benchmark::State& state) {
    const WeekArchive& week = weekArchive();
    const std::string archive = week.archive.toStdString();
    int status = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir target;
        const std::string folder = target.path().toStdString();
        state.ResumeTiming();
        status = runTool({"unzip", "-q", "-o", archive, "-d", folder});
    }
    state.counters["members"] = week.members;
    state.counters["exit"] = status;
}

// The start-up floor of the tools: a run that prints their version and does nothing else.
void UnzipStartFloor(benchmark::State& state) {
    int status = 0;
    for (auto _ : state)
        status = runTool({"unzip", "-v"});
    state.counters["exit"] = status;
}

void CurlStartFloor(benchmark::State& state) {
    int status = 0;
    for (auto _ : state)
        status = runTool({"curl", "--version"});
    state.counters["exit"] = status;
}

// The archive served by qarlin-schedule-server on loopback (a process of its own, so that neither
// side shares a process with the server).
struct ServedArchive {
    explicit ServedArchive(const QString& archive) {
        process.start(QStringLiteral(QARLIN_SCHEDULE_SERVER_PATH),
                      {u"--port"_s, u"0"_s, u"--archive"_s, archive, u"--lifetime-ms"_s, u"600000"_s});
        QByteArray line;
        while (!line.contains('\n') && process.waitForReadyRead(10000))
            line += process.readAllStandardOutput();
        const qsizetype start = line.indexOf("http://");
        if (start >= 0)
            url = line.mid(start, line.indexOf(' ', start) - start).trimmed().toStdString();
    }
    ~ServedArchive() {
        process.kill();
        process.waitForFinished(5000);
    }
    ServedArchive(const ServedArchive&) = delete;
    ServedArchive& operator=(const ServedArchive&) = delete;

    QProcess process;
    std::string url;
};

// Times `run(url, folder)` once per iteration, each time in a fresh folder, against the week's
// archive served on loopback; a run that does not end with status 0 ends the benchmark.
template <typename Run> void timeServedRuns(benchmark::State& state, const char* failure, Run run) {
    const ServedArchive server(weekArchive().archive);
    if (server.url.empty()) {
        state.SkipWithError("the schedule server did not start");
        return;
    }
    for (auto _ : state) {
        QTemporaryDir data;
        QElapsedTimer timer;
        timer.start();
        const int status = run(server.url, data);
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) * 1e-9);
        if (status != 0) {
            state.SkipWithError(failure);
            return;
        }
    }
}

// The whole command: qarlin-cli downloads the week's archive from a loopback server, installs
// and reloads it, in a fresh data folder each time; against curl then unzip as processes.
void CliUpdate(benchmark::State& state) {
    timeServedRuns(state, "qarlin-cli update failed", [](const std::string& url, const QTemporaryDir& data) {
        return runTool({QARLIN_CLI_PATH, "--data-dir", data.path().toStdString(), "--tz", "Asia/Shanghai", "--now",
                        "2011-04-13 19:30", "update", "--quiet", "--url", url, "--proxy", ""});
    });
}

// The part of the command that is not download and install: start, reload of the installed week
// and the bookings, end.
void CliReloadOnly(benchmark::State& state) {
    QTemporaryDir data;
    tools::SampleWeekWriter(QDate(2011, 4, 11)).writeAll(data.filePath(u"programs/2011-4-11"_s));
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const int status = runTool({QARLIN_CLI_PATH, "--data-dir", data.path().toStdString(), "--tz", "Asia/Shanghai",
                                    "--now", "2011-04-13 19:30", "update", "--quiet", "--reload-only"});
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) * 1e-9);
        if (status != 0) {
            state.SkipWithError("qarlin-cli update --reload-only failed");
            return;
        }
    }
}

// Qt's own start, which the command pays before any of its work: a bare QCoreApplication that
// prints one line (the start-up benchmark's yardstick).
void BareCoreApplication(benchmark::State& state) {
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const int status = runTool({QARLIN_BARE_CORE_PATH});
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) * 1e-9);
        if (status != 0) {
            state.SkipWithError("the bare QCoreApplication failed");
            return;
        }
    }
}

void CurlThenUnzip(benchmark::State& state) {
    timeServedRuns(state, "curl or unzip failed", [](const std::string& url, const QTemporaryDir& data) {
        const std::string zip = data.filePath(u"showtime.zip"_s).toStdString();
        const int status = runTool({"curl", "-s", "--noproxy", "*", "-o", zip, url});
        return status != 0 ? status
                           : runTool({"unzip", "-q", "-o", zip, "-d", data.filePath(u"programs"_s).toStdString()});
    });
}

// Waits for a downloader's terminal report; optionally samples the heap at every report.
class Completion final {
public:
    explicit Completion(bool sampleHeap = false) : m_sampleHeap(sampleHeap) {}

    void receive(DownloadEventKind kind, std::uint64_t received, std::uint64_t total, bool failed) {
        if (kind != ProgressEvent)
            return;
        if (m_sampleHeap)
            m_peakHeap = std::max(m_peakHeap, bench::heapInUse());
        if (failed || received == total) {
            const std::lock_guard lock(m_mutex);
            m_done = true;
            m_failed = failed;
            m_changed.notify_all();
        }
    }

    bool wait() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_done; });
        return !m_failed;
    }
    std::size_t peakHeap() const { return m_peakHeap; }

private:
    bool m_sampleHeap;
    std::size_t m_peakHeap = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
    bool m_failed = false;
};

bool downloadOnce(const QString& url, const QString& path, Completion& completion,
                  DownloadOptions options = DownloadOptions()) {
    HttpDownloader downloader(std::move(options));
    downloader.setCallback([&completion](DownloadEventKind kind, std::uint64_t received, std::uint64_t total,
                                         bool failed,
                                         QStringView) { completion.receive(kind, received, total, failed); });
    if (!downloader.startDownload(url, path))
        return false;
    return completion.wait();
}

test::HttpReply patternReply(std::int64_t bytes) {
    test::HttpReply reply;
    reply.patternSize = bytes;
    return reply;
}

void Download20MB(benchmark::State& state) {
    const test::LoopbackHttpServer server(patternReply(downloadBytes), 100000, std::chrono::hours(1));
    QTemporaryDir dir;
    const QString path = dir.filePath(u"body.bin"_s);
    bool ok = true;
    for (auto _ : state) {
        Completion completion;
        ok = downloadOnce(server.url(), path, completion) && ok;
    }
    state.counters["ok"] = ok ? 1 : 0;
    state.SetBytesProcessed(state.iterations() * downloadBytes);
}

void CurlTool20MB(benchmark::State& state) {
    const test::LoopbackHttpServer server(patternReply(downloadBytes), 100000, std::chrono::hours(1));
    QTemporaryDir dir;
    const std::string path = dir.filePath(u"body.bin"_s).toStdString();
    const std::string url = server.url().toStdString();
    int status = 0;
    for (auto _ : state)
        status = runTool({"curl", "-s", "--noproxy", "*", "-o", path, url});
    state.counters["exit"] = status;
    state.SetBytesProcessed(state.iterations() * downloadBytes);
}

BENCHMARK(InstallArchive)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(UnzipTool)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Download20MB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CurlTool20MB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(UnzipStartFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CurlStartFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CliUpdate)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
BENCHMARK(CurlThenUnzip)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
BENCHMARK(CliReloadOnly)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);
BENCHMARK(BareCoreApplication)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

// In-process work against a tool's run less the tool's start-up floor.
void printRatioLessFloor(const bench::RecordingReporter& reporter, const char* label, const std::string& ours,
                         const std::string& tool, const std::string& floor, double goal) {
    const double top = reporter.seconds(ours);
    const double bottom = reporter.seconds(tool) - reporter.seconds(floor);
    if (top <= 0 || bottom <= 0 || reporter.seconds(floor) <= 0) {
        std::printf("%s: not measured\n", label);
        return;
    }
    const double ratio = top / bottom;
    std::printf("%s: %.3f (goal <= %.2f; the tool's start-up floor of %.2f ms taken off its %.2f ms) %s\n", label,
                ratio, goal, reporter.seconds(floor) * 1e3, reporter.seconds(tool) * 1e3,
                ratio <= goal ? "met" : "MISSED");
}

long peakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void printMemoryAcrossBodySizes() {
    for (const std::int64_t bytes : {20LL * 1000 * 1000, 200LL * 1000 * 1000}) {
        const test::LoopbackHttpServer server(patternReply(bytes), 2, std::chrono::minutes(10));
        QTemporaryDir dir;
        const QString path = dir.filePath(u"body.bin"_s);
        const std::size_t before = bench::heapInUse();
        Completion completion(true);
        // Bodies beyond an archive's limit are allowed here: the figure is the memory per body size.
        DownloadOptions options;
        options.maxBytes = static_cast<std::uint64_t>(bytes);
        const bool ok = downloadOnce(server.url(), path, completion, options);
        std::printf("memory: %lld MB body %s: heap growth during the transfer %.1f KiB, peak RSS %.1f MiB, file %lld "
                    "bytes\n",
                    static_cast<long long>(bytes / 1000000), ok ? "ok" : "FAILED",
                    (static_cast<double>(completion.peakHeap()) - static_cast<double>(before)) / 1024.0,
                    static_cast<double>(peakRssKiB()) / 1024.0, static_cast<long long>(QFileInfo(path).size()));
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatioLessFloor(reporter, "installArchive / unzip -q -o", "InstallArchive/real_time", "UnzipTool/real_time",
                        "UnzipStartFloor/real_time", 1.0);
    printRatioLessFloor(reporter, "HttpDownloader / curl -s -o (20 MB)", "Download20MB/real_time",
                        "CurlTool20MB/real_time", "CurlStartFloor/real_time", 1.1);
    reporter.printRatio("qarlin-cli update / curl -o + unzip -q -o (whole processes)",
                        "CliUpdate/iterations:30/manual_time", "CurlThenUnzip/iterations:30/manual_time", 1.2);
    const double update = reporter.seconds("CliUpdate/iterations:30/manual_time");
    const double reload = reporter.seconds("CliReloadOnly/iterations:30/manual_time");
    const double tools = reporter.seconds("CurlThenUnzip/iterations:30/manual_time");
    if (update > 0 && reload > 0 && tools > 0)
        std::printf("of which the reload (update --reload-only, a process) takes %.2f ms: without it %.3f x the "
                    "tools\n",
                    reload * 1e3, (update - reload) / tools);
    const double bare = reporter.seconds("BareCoreApplication/iterations:30/manual_time");
    const double curlStart = reporter.seconds("CurlStartFloor/real_time");
    if (update > 0 && bare > 0 && tools > 0 && curlStart > 0)
        std::printf("Qt's start (a bare QCoreApplication, a process) takes %.2f ms, curl's (curl --version) %.2f ms: "
                    "without Qt's start %.3f x the tools\n",
                    bare * 1e3, curlStart * 1e3, (update - bare) / tools);
    printMemoryAcrossBodySizes();
    benchmark::Shutdown();
    return 0;
}
