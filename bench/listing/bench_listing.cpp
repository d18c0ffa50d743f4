// Loading a full generated week against reading the same files' bytes: parsing should cost no
// more than the I/O it sits on, in a warm process and in a fresh one, for UTF-8 and GB18030
// files alike. Also the heap a loaded row takes and the time freeing rows takes as their number
// grows.
#include "BenchReport.h"
#include "InstalledSampleWeek.h"

#include "core/platform/Clock.h"
#include "core/schedule/ListingDecoder.h"
#include "core/schedule/ListingLoader.h"
#include "core/schedule/ScheduleStore.h"

#include <QFile>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace qarlin;
using Encoding = tools::SampleWeekWriter::Encoding;

namespace {

// The clock of InstalledSampleWeek, rebuilt by a child process that only knows the data folder.
FixedClock sampleClock() {
    return FixedClock(QTimeZone("Asia/Shanghai"), 1302660000000);
}

QStringList listingFiles(const ScheduleStore& store) {
    const QString folder = store.currentWeekFolder();
    QStringList files;
    ChannelCatalog catalog;
    catalog.forEachChannel([&](const Channel& channel) { files << folder + channel.fileName; });
    return files;
}

struct Week : bench::InstalledSampleWeek {
    QStringList files = listingFiles(store);

    explicit Week(Encoding encoding, int copies = 1) : InstalledSampleWeek(encoding, copies) {}
};

Week& week(Encoding encoding) {
    static Week utf8(Encoding::Utf8);
    static Week gb18030(Encoding::Gb18030);
    return encoding == Encoding::Utf8 ? utf8 : gb18030;
}

// A UTF-8 week ten times the size of a normal one.
Week& tenfoldWeek() {
    static Week tenfold(Encoding::Utf8, 10);
    return tenfold;
}

std::size_t entryCount(const ChannelCatalog& catalog) {
    std::size_t count = 0;
    catalog.forEachChannel([&](const Channel& channel) {
        for (const DayList& day : channel.days)
            count += day.size();
    });
    return count;
}

// The raw floor: each file's bytes read whole with read(2).
std::int64_t readAllBytes(const QStringList& files) {
    std::int64_t bytes = 0;
    std::vector<char> buffer(1 << 16);
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const int fd = file.handle();
        for (;;) {
            const ssize_t got = ::read(fd, buffer.data(), buffer.size());
            if (got <= 0)
                break;
            bytes += got;
        }
    }
    return bytes;
}

void LoadAllListings(benchmark::State& state, Encoding encoding) {
    Week& w = week(encoding);
    const ListingLoader loader(w.store, w.clock.timeZone());
    ChannelCatalog catalog;
    for (auto _ : state)
        benchmark::DoNotOptimize(loader.loadAllListings(catalog));
    const double entries = static_cast<double>(entryCount(catalog));
    state.counters["entries"] = entries;
    state.counters["entries/s"] = benchmark::Counter(entries, benchmark::Counter::kIsIterationInvariantRate);
}

void ReadAllBytes(benchmark::State& state, Encoding encoding) {
    Week& w = week(encoding);
    std::int64_t bytes = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(bytes = readAllBytes(w.files));
    state.counters["bytes"] = static_cast<double>(bytes);
}

// The share of the decoder: each file read and turned into text, no rows made.
void DecodeAllListings(benchmark::State& state, Encoding encoding) {
    Week& w = week(encoding);
    QByteArray bytes;
    QString text;
    for (auto _ : state) {
        for (const QString& path : w.files) {
            ListingLoader::readListingFile(path, bytes);
            ListingDecoder::decode(bytes, text);
            benchmark::DoNotOptimize(text.size());
        }
    }
}

// The child's side of a fresh-process run: one job on the week in `dataFolder`, the job's own
// time in nanoseconds on standard output, then exit. A load reads with `readers` threads, or as
// many as the loader picks when that is 0.
int childMain(const char* mode, const char* dataFolder, int readers) {
    const FixedClock clock = sampleClock();
    const ScheduleStore store(QString::fromLocal8Bit(dataFolder), clock);
    const ListingLoader loader(store, clock.timeZone());
    const QStringList files = listingFiles(store);
    ChannelCatalog catalog;
    const bool load = std::strcmp(mode, "load") == 0;
    const auto loadWeek = [&] {
        ListingLoader::applyListings(catalog, readers > 0 ? loader.readAllListings(catalog, readers)
                                                          : loader.readAllListings(catalog));
        return entryCount(catalog) > 0;
    };
    const auto begin = std::chrono::steady_clock::now();
    const bool done = load ? loadWeek() : readAllBytes(files) > 0;
    const auto elapsed = std::chrono::steady_clock::now() - begin;
    std::printf("%lld\n", static_cast<long long>(std::chrono::nanoseconds(elapsed).count()));
    return done ? 0 : 1;
}

// Runs this program again as `--child MODE DATAFOLDER READERS`, waits for it and returns the
// seconds its job took (negative on failure).
double runChild(const char* mode, const QString& dataFolder, int readers = 0) {
    char self[] = "/proc/self/exe";
    char childFlag[] = "--child";
    std::string modeArg = mode;
    std::string folderArg = QFile::encodeName(dataFolder).toStdString();
    std::string readersArg = std::to_string(readers);
    char* argv[] = {self, childFlag, modeArg.data(), folderArg.data(), readersArg.data(), nullptr};
    int out[2];
    if (::pipe(out) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    const bool spawned = posix_spawn(&pid, self, &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buffer[64];
    for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    ::close(out[0]);
    int status = 0;
    if (!spawned || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::strtod(text.c_str(), nullptr) * 1e-9;
}

// Fresh processes of this same program, so both sides pay the same start-up and library loading:
// one loads the week, the other only reads its bytes. `whole` times the whole process; otherwise
// the figure is the child's own time for its one job (the first load of a cold process).
void FreshProcess(benchmark::State& state, const char* mode, Encoding encoding, bool whole) {
    Week& w = week(encoding);
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        const double job = runChild(mode, w.dir.path());
        const std::chrono::duration<double> process = std::chrono::steady_clock::now() - begin;
        if (job < 0) {
            state.SkipWithError("the child process failed");
            break;
        }
        state.SetIterationTime(whole ? process.count() : job);
    }
}

// The first load of a fresh process with a given number of reader threads, on a normal week and
// on one ten times as large: where sharing the files between threads starts to pay.
void FreshLoadByReaders(benchmark::State& state, bool tenfold) {
    Week& w = tenfold ? tenfoldWeek() : week(Encoding::Utf8);
    const auto readers = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const double job = runChild("load", w.dir.path(), readers);
        if (job < 0) {
            state.SkipWithError("the child process failed");
            break;
        }
        state.SetIterationTime(job);
    }
}

// Freeing the rows of `copies` loaded weeks at once; only the release is timed.
void FreeListings(benchmark::State& state) {
    Week& w = week(Encoding::Utf8);
    const ListingLoader loader(w.store, w.clock.timeZone());
    const auto copies = static_cast<std::size_t>(state.range(0));
    std::size_t entries = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::unique_ptr<ChannelCatalog>> catalogs;
        entries = 0;
        for (std::size_t i = 0; i < copies; ++i) {
            catalogs.push_back(std::make_unique<ChannelCatalog>());
            loader.loadAllListings(*catalogs.back());
            entries += entryCount(*catalogs.back());
        }
        state.ResumeTiming();
        catalogs.clear();
    }
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["ns/entry"] =
        benchmark::Counter(static_cast<double>(entries) * 1e-9,
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK_CAPTURE(LoadAllListings, utf8, Encoding::Utf8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadAllBytes, utf8, Encoding::Utf8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeAllListings, utf8, Encoding::Utf8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadAllListings, gb18030, Encoding::Gb18030)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadAllBytes, gb18030, Encoding::Gb18030)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DecodeAllListings, gb18030, Encoding::Gb18030)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FreshProcess, load_utf8, "load", Encoding::Utf8, true)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(FreshProcess, read_utf8, "read", Encoding::Utf8, true)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(FreshProcess, load_gb18030, "load", Encoding::Gb18030, true)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(FreshProcess, read_gb18030, "read", Encoding::Gb18030, true)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(FreshProcess, first_load_utf8, "load", Encoding::Utf8, false)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(FreshProcess, first_read_utf8, "read", Encoding::Utf8, false)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(FreshLoadByReaders, week, false)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(FreshLoadByReaders, tenfold_week, true)
    ->Arg(1)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
// Fewer rounds as the copies grow, so that each size takes about the same time.
BENCHMARK(FreeListings)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);
BENCHMARK(FreeListings)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(FreeListings)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void printMemoryPerEntry(Encoding encoding, const char* label) {
    Week& w = week(encoding);
    const ListingLoader loader(w.store, w.clock.timeZone());
    const std::size_t before = bench::heapInUse();
    auto catalog = std::make_unique<ChannelCatalog>();
    const std::size_t empty = bench::heapInUse();
    loader.loadAllListings(*catalog);
    const std::size_t loaded = bench::heapInUse();
    const std::size_t entries = entryCount(*catalog);
    const double perEntry = static_cast<double>(loaded - empty) / static_cast<double>(entries);
    std::printf("memory (%s): %zu entries, %.1f bytes per loaded entry (goal <= 220) %s (catalog itself %zu bytes)\n",
                label, entries, perEntry, perEntry <= 220 ? "met" : "MISSED", empty - before);
}

// Freeing is linear when N weeks take N times as long as M weeks, N/M times over (the goal allows
// some slack for the cache misses of a heap that no longer fits the caches). The first few row
// chunks freed are kept for the next load instead of being unmapped, which makes one week the
// cheapest per row; from ten weeks on nearly every chunk is unmapped.
void printFreeingRatio(const bench::RecordingReporter& reporter, int base, int baseRounds, int copies, int rounds) {
    const auto name = [](int weeks, int iterations) {
        return "FreeListings/" + std::to_string(weeks) + "/iterations:" + std::to_string(iterations) + "/real_time";
    };
    const double few = reporter.seconds(name(base, baseRounds));
    const double many = reporter.seconds(name(copies, rounds));
    const int times = copies / base;
    if (few <= 0 || many <= 0) {
        std::printf("free %dx / (%d x free %dx): not measured\n", copies, times, base);
        return;
    }
    const double ratio = many / (times * few);
    std::printf("free %dx / (%d x free %dx): %.3f (goal <= 1.50) %s\n", copies, times, base, ratio,
                ratio <= 1.5 ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0)
        return childMain(argv[2], argv[3], std::atoi(argv[4]));
    benchmark::Initialize(&argc, argv);
    bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("load / raw read (UTF-8)", "LoadAllListings/utf8", "ReadAllBytes/utf8", 2.0);
    reporter.printRatio("load / raw read (GB18030)", "LoadAllListings/gb18030", "ReadAllBytes/gb18030", 2.0);
    reporter.printRatio("read + decode / raw read (UTF-8)", "DecodeAllListings/utf8", "ReadAllBytes/utf8", 1.5);
    reporter.printRatio("read + decode / raw read (GB18030)", "DecodeAllListings/gb18030", "ReadAllBytes/gb18030", 1.5);
    reporter.printRatio("fresh process, whole: load / raw read (UTF-8)", "FreshProcess/load_utf8/manual_time",
                        "FreshProcess/read_utf8/manual_time", 2.0);
    reporter.printRatio("fresh process, whole: load / raw read (GB18030)", "FreshProcess/load_gb18030/manual_time",
                        "FreshProcess/read_gb18030/manual_time", 2.0);
    reporter.printRatio("fresh process, the job alone: first load / first raw read (UTF-8)",
                        "FreshProcess/first_load_utf8/manual_time", "FreshProcess/first_read_utf8/manual_time", 2.0);
    printFreeingRatio(reporter, 1, 30, 10, 10);
    printFreeingRatio(reporter, 1, 30, 100, 3);
    printFreeingRatio(reporter, 10, 10, 100, 3);
    printMemoryPerEntry(Encoding::Utf8, "UTF-8");
    printMemoryPerEntry(Encoding::Gb18030, "GB18030");
    benchmark::Shutdown();
    return 0;
}
