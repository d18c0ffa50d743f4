// Loading a full generated week against reading the same files' bytes: parsing should cost no
// more than the I/O it sits on.
#include "BenchReport.h"
#include "InstalledSampleWeek.h"

#include "core/platform/Clock.h"
#include "core/schedule/ListingLoader.h"
#include "core/schedule/ScheduleStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace qarlin;

namespace {

struct Week : bench::InstalledSampleWeek {
    QStringList files;

    Week() {
        const QString folder = store.currentWeekFolder();
        ChannelCatalog catalog;
        catalog.forEachChannel([&](const Channel& channel) { files << folder + channel.fileName; });
    }
};

Week& week() {
    static Week instance;
    return instance;
}

std::size_t entryCount(const ChannelCatalog& catalog) {
    std::size_t count = 0;
    catalog.forEachChannel([&](const Channel& channel) {
        for (const DayList& day : channel.days)
            count += day.size();
    });
    return count;
}

void LoadAllListings(benchmark::State& state) {
    Week& w = week();
    const ListingLoader loader(w.store, w.clock.timeZone());
    ChannelCatalog catalog;
    for (auto _ : state)
        benchmark::DoNotOptimize(loader.loadAllListings(catalog));
    const double entries = static_cast<double>(entryCount(catalog));
    state.counters["entries"] = entries;
    state.counters["entries/s"] = benchmark::Counter(entries, benchmark::Counter::kIsIterationInvariantRate);
}

void ReadAllBytes(benchmark::State& state) {
    Week& w = week();
    std::int64_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const QString& path : w.files) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                bytes += file.readAll().size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

BENCHMARK(LoadAllListings)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadAllBytes)->Unit(benchmark::kMillisecond);

void printMemoryPerEntry() {
    Week& w = week();
    const ListingLoader loader(w.store, w.clock.timeZone());
    const std::size_t before = bench::heapInUse();
    {
        auto catalog = std::make_unique<ChannelCatalog>();
        const std::size_t empty = bench::heapInUse();
        loader.loadAllListings(*catalog);
        const std::size_t loaded = bench::heapInUse();
        const std::size_t entries = entryCount(*catalog);
        std::printf("memory: %zu entries, %.1f bytes per loaded entry (catalog itself %zu bytes)\n", entries,
                    static_cast<double>(loaded - empty) / static_cast<double>(entries), empty - before);
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("load / raw read", "LoadAllListings", "ReadAllBytes", 2.0);
    printMemoryPerEntry();
    benchmark::Shutdown();
    return 0;
}
