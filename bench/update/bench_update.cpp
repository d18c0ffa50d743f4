// The update pipeline against the standard tools on the same input: installing a full-week
// archive with UpdateService::installArchive against `unzip -q -o`, and downloading a 20 MB body
// from a loopback server with HttpDownloader against `curl -s -o`. Then the heap and peak RSS of
// 20 MB and 200 MB downloads, which should not grow with the body.
#include "BenchReport.h"
#include "LoopbackHttpServer.h"
#include "SampleWeekWriter.h"
#include "ScheduleArchiveBuilder.h"

#include "core/platform/Clock.h"
#include "core/schedule/ScheduleStore.h"
#include "core/update/HttpDownloader.h"
#include "core/update/UpdateService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

using namespace qarlin;
using namespace Qt::StringLiterals;

namespace {

constexpr std::int64_t downloadBytes = 20LL * 1000 * 1000;

// Runs a program from PATH and waits for it; its exit status, -1 when it could not run.
int runTool(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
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

// Waits for a downloader's terminal report; optionally samples the heap at every report.
class Completion final {
public:
    explicit Completion(bool sampleHeap = false) : m_sampleHeap(sampleHeap) {}

    static void receive(DownloadEventKind kind, std::uint64_t received, std::uint64_t total, bool failed, QStringView,
                        void* self) {
        auto* completion = static_cast<Completion*>(self);
        if (kind != ProgressEvent)
            return;
        if (completion->m_sampleHeap)
            completion->m_peakHeap = std::max(completion->m_peakHeap, bench::heapInUse());
        if (failed || received == total) {
            const std::lock_guard lock(completion->m_mutex);
            completion->m_done = true;
            completion->m_failed = failed;
            completion->m_changed.notify_all();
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

bool downloadOnce(const QString& url, const QString& path, Completion& completion) {
    HttpDownloader downloader;
    downloader.setCallback(&Completion::receive, &completion);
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
        const bool ok = downloadOnce(server.url(), path, completion);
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
    reporter.printRatio("installArchive / unzip -q -o", "InstallArchive/real_time", "UnzipTool/real_time", 1.0);
    reporter.printRatio("HttpDownloader / curl -s -o (20 MB)", "Download20MB/real_time", "CurlTool20MB/real_time", 1.1);
    printMemoryAcrossBodySizes();
    benchmark::Shutdown();
    return 0;
}
