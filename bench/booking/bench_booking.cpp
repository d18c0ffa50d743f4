// The rule pass over a full loaded week against a bare loop that only tests every title against
// every rule's programme text: rebuilding the booked list should cost little beyond the matching.
// Also the size and time of saving a large bookings file.
#include "BenchReport.h"
#include "InstalledSampleWeek.h"

#include "core/booking/BookedList.h"
#include "core/booking/BookingsFile.h"
#include "core/platform/Clock.h"
#include "core/schedule/ListingLoader.h"
#include "core/schedule/ScheduleStore.h"

#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <string>

using namespace qarlin;
using namespace Qt::StringLiterals;

namespace {

// A generated week loaded into the catalog: 93 channels, 7 days, 40-50 rows a day.
struct LoadedWeek : bench::InstalledSampleWeek {
    ChannelCatalog catalog;
    // Just before the week begins, so every row is in the future and every row is matched.
    FixedClock beforeWeek{QTimeZone("Asia/Shanghai"), (store.currentWeekBase() - 1) * 1000};
    QStringList titles; // distinct titles in catalog order
    std::size_t entries = 0;

    LoadedWeek() {
        ListingLoader(store, clock.timeZone()).loadAllListings(catalog);
        QSet<QString> seen;
        catalog.forEachChannel([&](const Channel& channel) {
            for (const DayList& day : channel.days)
                for (const EntryPtr& entry : day) {
                    ++entries;
                    if (entry->isBookable() && !seen.contains(entry->title)) {
                        seen.insert(entry->title);
                        titles << entry->title;
                    }
                }
        });
    }

    // `count` active rules, each naming a programme of the week as a user would; every fifth has
    // a time window, every seventh a channel.
    RuleList rules(int count) const {
        RuleList out;
        for (int i = 0; i < count; ++i) {
            const QString& title = titles.at((i * 37) % titles.size());
            BookingRule rule{u"预订"_s + QString::number(i + 1), title, {}, {}, {}, 1};
            if (i % 5 == 4) {
                rule.from = u"18:00"_s;
                rule.to = u"23:59"_s;
            }
            if (i % 7 == 6)
                rule.channel = u"CCTV-1"_s;
            out.push_back(rule);
        }
        return out;
    }
};

LoadedWeek& week() {
    static LoadedWeek instance;
    return instance;
}

void RebuildBookedList(benchmark::State& state) {
    LoadedWeek& w = week();
    const RuleList rules = w.rules(static_cast<int>(state.range(0)));
    BookedList list(w.catalog, w.beforeWeek);
    for (auto _ : state) {
        list.rebuildBookedList(rules);
        benchmark::DoNotOptimize(list.count());
    }
    state.counters["entries"] = static_cast<double>(w.entries);
    state.counters["rows"] = list.count();
}

void MatchTitlesOnly(benchmark::State& state) {
    LoadedWeek& w = week();
    const RuleList rules = w.rules(static_cast<int>(state.range(0)));
    int matches = 0;
    for (auto _ : state) {
        matches = 0;
        w.catalog.forEachChannel([&](const Channel& channel) {
            for (const DayList& day : channel.days)
                for (const EntryPtr& entry : day)
                    for (const BookingRule& rule : rules)
                        matches += entry->title.contains(rule.program) ? 1 : 0;
        });
        benchmark::DoNotOptimize(matches);
    }
    state.counters["matches"] = matches;
}

BENCHMARK(RebuildBookedList)->Arg(1)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(MatchTitlesOnly)->Arg(1)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

// 1 000 user bookings spread over the catalog and 100 rules.
struct BigBookings {
    QTemporaryDir dir;
    FixedClock clock{QTimeZone("Asia/Shanghai"), 1302660000000};
    ScheduleStore store{dir.path(), clock};
    BookingsFile file{store};
    ChannelCatalog catalog;
    RuleList rules;

    BigBookings() {
        int booked = 0;
        int channelIndex = 0;
        catalog.forEachChannel([&](Channel& channel) {
            for (int day = 0; day < daysPerWeek; ++day)
                for (int row = 0; row < 45; ++row) {
                    const QString time = QString::asprintf("%02d:%02d", (row * 31 / 60) % 24, (row * 31) % 60);
                    EntryPtr entry = makeEntry(time, u"节目"_s + QString::number(row));
                    // Every third row of some channels: 1 000 in all.
                    if (booked < 1000 && (row + day + channelIndex) % 3 == 0 && channelIndex % 2 == 0) {
                        entry->booked = 1;
                        ++booked;
                    }
                    channel.days[static_cast<std::size_t>(day)].push_back(entry);
                }
            ++channelIndex;
        });
        for (int i = 0; i < 100; ++i)
            rules.push_back({u"预订"_s + QString::number(i + 1), u"新闻节目"_s + QString::number(i), u"18:00"_s,
                             u"23:59"_s, i % 3 ? QString() : u"CCTV-1"_s, i % 4 ? 1 : 0});
        bookedCount = booked;
    }
    int bookedCount = 0;
};

BigBookings& bigBookings() {
    static BigBookings instance;
    return instance;
}

void SaveBookings(benchmark::State& state) {
    BigBookings& b = bigBookings();
    for (auto _ : state)
        benchmark::DoNotOptimize(b.file.saveBookings(b.catalog, b.rules));
    state.counters["bookings"] = b.bookedCount;
    state.counters["rules"] = static_cast<double>(b.rules.size());
    state.counters["file_bytes"] = static_cast<double>(QFileInfo(b.file.filePath()).size());
}

BENCHMARK(SaveBookings)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* rules : {"1", "20", "100"}) {
        const std::string label = std::string("rebuild / bare matching, ") + rules + " rules";
        reporter.printRatio(label.c_str(), std::string("RebuildBookedList/") + rules,
                            std::string("MatchTitlesOnly/") + rules, 1.5);
    }
    const BigBookings& b = bigBookings();
    std::printf("saveBookings: %d user bookings, %zu rules: %.2f ms, %lld bytes\n", b.bookedCount, b.rules.size(),
                reporter.seconds("SaveBookings") * 1e3, static_cast<long long>(QFileInfo(b.file.filePath()).size()));
    benchmark::Shutdown();
    return 0;
}
