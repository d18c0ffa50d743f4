// One search over every title of a week, as qarlin-cli search and the find bar run it: with each
// title's forms kept from an earlier search, with the forms built again for every search (ICU's
// answers per character kept, as they are for a process's life), and the first search of a fresh
// SearchForms (ICU's answers asked too). The fold-and-contains test the search replaced is the
// floor. Two weeks: the generated sample week (few distinct titles) and a real guide's first 93
// channels over seven days (most titles distinct), when the guide is there.
#include "BenchReport.h"
#include "InstalledSampleWeek.h"

#include "core/platform/SearchForms.h"
#include "core/platform/TextScan.h"
#include "core/platform/TextSearch.h"
#include "core/schedule/ChannelCatalog.h"
#include "core/schedule/ListingLoader.h"
#include "core/xmltv/XmltvReader.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;
using namespace qarlin;

namespace {

using Titles = std::vector<QString>; // one per row

Titles sampleWeekTitles() {
    bench::InstalledSampleWeek installed;
    ChannelCatalog catalog;
    ListingLoader::applyListings(catalog,
                                 ListingLoader(installed.store, installed.clock.timeZone()).readAllListings(catalog));
    Titles titles;
    catalog.forEachChannel([&](const Channel& channel) {
        for (const DayList& day : channel.days)
            for (const DayRow& row : day)
                titles.push_back(row->title);
    });
    return titles;
}

QString realGuidePath() {
    const QString folder = qEnvironmentVariable("QARLIN_REALDATA_DIR", QStringLiteral(QARLIN_REALDATA_DIR));
    return folder + u"/xmltv/epg-880824.xml.gz"_s;
}

// The titles of the guide's first 93 channels over the seven days from its first programme.
struct RealWeek final : XmltvSink {
    Titles titles;
    QHash<QString, int> channels;
    std::int64_t first = 0;

    void channel(const XmltvChannel&) override {}
    bool programme(XmltvProgramme&& programme) override {
        if (first == 0)
            first = programme.start;
        if (programme.start >= first + 7 * 86400)
            return true;
        if (!channels.contains(programme.channel)) {
            if (channels.size() >= 93)
                return true;
            channels.insert(programme.channel, 0);
        }
        titles.push_back(std::move(programme.title));
        return true;
    }
};

Titles realWeekTitles() {
    RealWeek week;
    XmltvReader().readFile(realGuidePath(), week);
    return week.titles;
}

const QString query = u"xwlb"_s;

int countMatches(const Titles& titles, const TextSearch& search) {
    int found = 0;
    for (const QString& title : titles)
        found += search.matches(title) ? 1 : 0;
    return found;
}

void report(benchmark::State& state, const Titles& titles, int found) {
    state.counters["rows"] = static_cast<double>(titles.size());
    state.counters["found"] = found;
    state.counters["titles"] = static_cast<double>(QSet<QString>(titles.begin(), titles.end()).size());
}

void FoldedContainsFloor(benchmark::State& state, const Titles& titles) {
    const QString needle = foldedText(u"新闻");
    int found = 0;
    for (auto _ : state) {
        found = 0;
        for (const QString& title : titles)
            found += foldedText(title).contains(needle) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    report(state, titles, found);
}

void SearchKeptForms(benchmark::State& state, const Titles& titles) {
    SearchForms forms;
    countMatches(titles, TextSearch(query, forms));
    int found = 0;
    for (auto _ : state) {
        found = countMatches(titles, TextSearch(query, forms));
        benchmark::DoNotOptimize(found);
    }
    report(state, titles, found);
}

void SearchBuildingForms(benchmark::State& state, const Titles& titles) {
    SearchForms forms;
    countMatches(titles, TextSearch(query, forms));
    int found = 0;
    for (auto _ : state) {
        forms.clear();
        found = countMatches(titles, TextSearch(query, forms));
        benchmark::DoNotOptimize(found);
    }
    report(state, titles, found);
}

void FirstSearch(benchmark::State& state, const Titles& titles) {
    int found = 0;
    for (auto _ : state) {
        auto forms = std::make_unique<SearchForms>();
        found = countMatches(titles, TextSearch(query, *forms));
        benchmark::DoNotOptimize(found);
    }
    report(state, titles, found);
}

void registerWeek(const std::string& name, const Titles& titles) {
    const auto add = [&](const char* what, void (*run)(benchmark::State&, const Titles&)) {
        return benchmark::RegisterBenchmark((std::string(what) + '/' + name).c_str(),
                                            [run, &titles](benchmark::State& state) { run(state, titles); })
            ->Unit(benchmark::kMillisecond);
    };
    add("FoldedContainsFloor", FoldedContainsFloor);
    add("SearchKeptForms", SearchKeptForms);
    add("SearchBuildingForms", SearchBuildingForms);
    add("FirstSearch", FirstSearch)->Iterations(3);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    static const Titles sample = sampleWeekTitles();
    registerWeek("sample", sample);
    const bool realGuide = QFile::exists(realGuidePath());
    static Titles real;
    if (realGuide) {
        real = realWeekTitles();
        registerWeek("real", real);
    }
    bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A find-bar step over a week whose forms are kept costs about what the old search did.
    for (const std::string week : {"sample", "real"}) {
        if (week == "real" && !realGuide) {
            std::printf("real guide: %s is absent, skipped\n", qPrintable(realGuidePath()));
            continue;
        }
        reporter.printRatio(("kept forms / fold-and-contains floor, " + week).c_str(), "SearchKeptForms/" + week,
                            "FoldedContainsFloor/" + week, 2.0);
    }
    if (realGuide)
        reporter.printRatio("kept forms / forms built per search, real", "SearchKeptForms/real",
                            "SearchBuildingForms/real", 0.5);
    benchmark::Shutdown();
    return 0;
}
