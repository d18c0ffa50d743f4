// The booked-list rebuild over a full loaded week against its fair floor: the matching a
// rebuild cannot avoid, done bare (each distinct title tested once against every active rule,
// then one pass over the rows testing the window and channel of that title's rules). The same
// over the titles of a real XMLTV guide when it is at hand. Also the size and time of saving a
// large bookings file.
#include "BenchReport.h"
#include "InstalledSampleWeek.h"

#include "core/booking/BookedList.h"
#include "core/booking/BookingRuleIndex.h"
#include "core/booking/BookingsFile.h"
#include "core/platform/Clock.h"
#include "core/schedule/ListingLoader.h"
#include "core/schedule/ScheduleStore.h"
#include "core/xmltv/XmltvReader.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <string>
#include <unordered_map>
#include <utility>

using namespace qarlin;
using namespace Qt::StringLiterals;

namespace {

const QTimeZone shanghai("Asia/Shanghai");

// Listings to rebuild on, with a clock that stands before every row, so every row is matched.
struct RuleWeek {
    ChannelCatalog catalog;
    std::int64_t firstStart = 0;
    QStringList titles; // distinct bookable titles in catalog order
    std::size_t entries = 0;

    // Counts the rows and collects the titles once the catalog is filled.
    void survey() {
        QSet<QString> seen;
        firstStart = std::numeric_limits<std::int64_t>::max();
        catalog.forEachChannel([&](const Channel& channel) {
            for (const DayList& day : channel.days)
                for (const DayRow& entry : day) {
                    ++entries;
                    if (entry->start != 0)
                        firstStart = std::min(firstStart, entry->start);
                    if (entry->isBookable() && !seen.contains(entry->title)) {
                        seen.insert(entry->title);
                        titles << entry->title;
                    }
                }
        });
    }

    FixedClock beforeEveryRow() const { return FixedClock(shanghai, (firstStart - 1) * 1000); }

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

// A generated week loaded into the catalog: 93 channels, 7 days, 40-50 rows a day.
struct SampleWeek : RuleWeek {
    bench::InstalledSampleWeek installed;

    SampleWeek() {
        ListingLoader(installed.store, installed.clock.timeZone()).loadAllListings(catalog);
        survey();
    }
};

QString realGuidePath() {
    const QString folder = qEnvironmentVariable("QARLIN_REALDATA_DIR", QStringLiteral(QARLIN_REALDATA_DIR));
    return folder + u"/xmltv/epg-880824.xml.gz"_s;
}

// The programmes of a real XMLTV guide spread over the catalog: each guide channel feeds one
// catalog channel (round robin), each programme goes to its weekday with its local "HH:MM".
struct RealGuideWeek : RuleWeek, XmltvSink {
    std::vector<Channel*> channels;
    QHash<QString, Channel*> fed;
    bool read = false;

    RealGuideWeek() {
        catalog.forEachChannel([&](Channel& channel) { channels.push_back(&channel); });
        read = XmltvReader().readFile(realGuidePath(), *this);
        survey();
    }
    void channel(const XmltvChannel&) override {}
    bool programme(XmltvProgramme&& programme) override {
        Channel*& channel = fed[programme.channel];
        if (channel == nullptr)
            channel = channels[static_cast<std::size_t>(fed.size() - 1) % channels.size()];
        const QDateTime local = QDateTime::fromSecsSinceEpoch(programme.start, shanghai);
        const auto day = static_cast<std::size_t>(local.date().dayOfWeek() - 1);
        channel->days[day].push_back(
            makeEntry(local.toString(u"HH:mm"_s), std::move(programme.title), {}, programme.start));
        return true;
    }
};

SampleWeek& sampleWeek() {
    static SampleWeek instance;
    return instance;
}

RealGuideWeek& realGuideWeek() {
    static RealGuideWeek instance;
    return instance;
}

void RebuildBookedList(benchmark::State& state, RuleWeek& w) {
    const RuleList rules = w.rules(static_cast<int>(state.range(0)));
    const FixedClock clock = w.beforeEveryRow();
    BookedList list(w.catalog, clock);
    for (auto _ : state) {
        list.rebuildBookedList(rules);
        benchmark::DoNotOptimize(list.count());
    }
    state.counters["entries"] = static_cast<double>(w.entries);
    state.counters["titles"] = static_cast<double>(w.titles.size());
    state.counters["rows"] = list.count();
}

// The fair floor. Written out here rather than through the rebuild's own title index, so that a
// slow index shows in the ratio instead of in both sides of it.
int matchFloor(const ChannelCatalog& catalog, const RuleList& rules, std::int64_t now) {
    std::vector<const BookingRule*> active;
    for (const BookingRule& rule : rules)
        if (rule.use != 0 && !rule.program.isEmpty())
            active.push_back(&rule);
    // first and count in `matches`
    std::unordered_map<QString, std::pair<std::uint32_t, std::uint32_t>, TitleViewHash, TitleViewEqual> byTitle;
    std::vector<const BookingRule*> matches;
    int found = 0;
    catalog.forEachChannel([&](const Channel& channel) {
        for (const DayList& day : channel.days)
            for (const DayRow& entry : day) {
                if (entry->start <= now)
                    continue;
                auto known = byTitle.find(QStringView(entry->title));
                if (known == byTitle.end()) {
                    const auto first = static_cast<std::uint32_t>(matches.size());
                    for (const BookingRule* rule : active)
                        if (ruleTitleAdmits(*rule, entry->title))
                            matches.push_back(rule);
                    known = byTitle
                                .emplace(entry->title.toString(),
                                         std::pair{first, static_cast<std::uint32_t>(matches.size()) - first})
                                .first;
                }
                const auto [first, count] = known->second;
                for (std::uint32_t i = 0; i < count; ++i)
                    found += ruleWindowAndChannelAdmit(*matches[first + i], *entry, channel.displayName) ? 1 : 0;
            }
    });
    return found;
}

void FairFloor(benchmark::State& state, RuleWeek& w) {
    const RuleList rules = w.rules(static_cast<int>(state.range(0)));
    const std::int64_t now = w.firstStart - 1;
    int matches = 0;
    for (auto _ : state) {
        matches = matchFloor(w.catalog, rules, now);
        benchmark::DoNotOptimize(matches);
    }
    state.counters["matches"] = matches;
}

BENCHMARK_CAPTURE(RebuildBookedList, sample, sampleWeek())->Arg(1)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FairFloor, sample, sampleWeek())->Arg(1)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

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
    const bool realGuide = QFile::exists(realGuidePath());
    if (realGuide) {
        benchmark::RegisterBenchmark("RebuildBookedList/real",
                                     [](benchmark::State& state) { RebuildBookedList(state, realGuideWeek()); })
            ->Arg(100)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("FairFloor/real",
                                     [](benchmark::State& state) { FairFloor(state, realGuideWeek()); })
            ->Arg(100)
            ->Unit(benchmark::kMillisecond);
    }
    bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("floor: each distinct title tested once against every active rule, then one pass over the rows "
                "testing the window and channel of that title's rules (no rows made, no flags set)\n");
    for (const char* rules : {"1", "20", "100"}) {
        const std::string label = std::string("rebuild / floor, sample week, ") + rules + " rules";
        reporter.printRatio(label.c_str(), std::string("RebuildBookedList/sample/") + rules,
                            std::string("FairFloor/sample/") + rules, 1.5);
    }
    if (realGuide)
        reporter.printRatio("rebuild / floor, real guide titles, 100 rules", "RebuildBookedList/real/100",
                            "FairFloor/real/100", 1.5);
    else
        std::printf("real guide: %s is absent, skipped\n", qPrintable(realGuidePath()));
    const BigBookings& b = bigBookings();
    std::printf("saveBookings: %d user bookings, %zu rules: %.2f ms, %lld bytes\n", b.bookedCount, b.rules.size(),
                reporter.seconds("SaveBookings") * 1e3, static_cast<long long>(QFileInfo(b.file.filePath()).size()));
    benchmark::Shutdown();
    return 0;
}
