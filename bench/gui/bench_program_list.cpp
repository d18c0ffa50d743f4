// Painting a screenful of a programme list should cost the same whatever the list's length and
// wherever it is scrolled to: rows are drawn from their entries, and only the visible ones.
#include "BenchReport.h"

#include "gui/controls/ScreenScale.h"
#include "gui/preview/ProgramListBox.h"

#include "core/platform/Clock.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <memory>

using namespace qarlin;
using namespace qarlin::gui;

namespace {

// Noon on this Wednesday lies 180 steps of 20 minutes after the base in makeRows, so timed rows
// from index 181 start in the future, while a 100-row list lies wholly in the past.
const FixedClock& clock() {
    static const FixedClock instance(QTimeZone("Asia/Shanghai"), 1302667200000); // Wednesday 2011-04-13 12:00
    return instance;
}

// Builds blocks of 60 rows: an entry with a title but no time, 58 timed programmes, then a null
// pointer. The list therefore has to cope with null rows.
std::vector<EntryPtr> makeRows(int count) {
    std::vector<EntryPtr> rows;
    rows.reserve(static_cast<std::size_t>(count));
    const std::int64_t base = 1302451200; // Monday 2011-04-11 00:00 +08
    for (int i = 0; i < count; ++i) {
        if (i % 60 == 0) {
            rows.push_back(makeEntry({}, QStringLiteral("星期三")));
        } else if (i % 60 == 59) {
            rows.push_back(nullptr);
        } else {
            // The shown time restarts in each block and stays within one day: index 1 gives 00:20,
            // index 58 gives 19:20. The start passed below keeps rising with i instead, so row 61
            // also reads 00:20 but starts on Monday at 20:20.
            const int minutes = (i % 60) * 20;
            rows.push_back(makeEntry(QStringLiteral("%1:%2")
                                         .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                                         .arg(minutes % 60, 2, 10, QLatin1Char('0')),
                                     QStringLiteral("电视剧：渴望（第%1集）").arg(10 + i % 50),
                                     QStringLiteral("CCTV-1"), base + i * 1200, i % 7 == 0 ? 1 : 0,
                                     i % 21 == 0 ? 1 : 0));
        }
    }
    return rows;
}

// One list widget of `count` rows, sized like the preview page's list.
struct ListScene {
    explicit ListScene(int count) : list(clock(), ScreenScale(96, 96)) {
        list.setFont(ScreenScale(96, 96).dialogFont());
        list.resize(240, 320);
        list.setHorizontalExtent(400);
        list.setRows(makeRows(count));
        list.setCurrentSelection(count / 2);
        list.show();
        // Handles the events raised by showing the widget here, so they don't fall into a timed
        // loop.
        QApplication::processEvents();
    }
    ProgramListBox list;
    QImage target{240, 320, QImage::Format_RGB32};
};

void paintAt(benchmark::State& state, int count, int top) {
    ListScene scene(count);
    // Scrolling happens once, before timing, so the loop measures painting alone.
    scene.list.setTopIndex(top);
    QApplication::processEvents();
    for (auto _ : state) {
        scene.list.render(&scene.target);
        benchmark::DoNotOptimize(scene.target.constBits());
    }
}

void PaintShortList(benchmark::State& state) {
    paintAt(state, 100, 0);
}
void PaintLongListTop(benchmark::State& state) {
    paintAt(state, 10000, 0);
}
void PaintLongListNearEnd(benchmark::State& state) {
    paintAt(state, 10000, 9000);
}

// Scrolling by one screenful and painting the new screen, all through a 10 000-row list.
void ScrollLongList(benchmark::State& state) {
    ListScene scene(10000);
    const int page = 320 / scene.list.fontMetrics().height();
    int top = 0;
    for (auto _ : state) {
        // Wrapping at 9900 leaves at least 100 rows below the top, so late screens are still full.
        top = (top + page) % 9900;
        scene.list.setTopIndex(top);
        scene.list.render(&scene.target);
        benchmark::DoNotOptimize(scene.target.constBits());
    }
}

void FillLongList(benchmark::State& state) {
    ListScene scene(0);
    // Built once outside the loop, so creating entries isn't timed, only handing them over and
    // processing the resulting events.
    const std::vector<EntryPtr> rows = makeRows(10000);
    for (auto _ : state) {
        scene.list.setRows(rows);
        QApplication::processEvents();
    }
    state.counters["rows"] = 10000;
}

BENCHMARK(PaintShortList)->Unit(benchmark::kMicrosecond);
BENCHMARK(PaintLongListTop)->Unit(benchmark::kMicrosecond);
BENCHMARK(PaintLongListNearEnd)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScrollLongList)->Unit(benchmark::kMicrosecond);
BENCHMARK(FillLongList)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Must precede QApplication, which picks its platform plugin on construction; a value already
    // set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // These names must match the registered functions; a benchmark filtered out on the command
    // line yields "not measured".
    reporter.printRatio("10 000 rows near the end / 100 rows, one screen painted", "PaintLongListNearEnd",
                        "PaintShortList", 1.5);
    reporter.printRatio("scroll a screen and paint / paint in place, 10 000 rows", "ScrollLongList", "PaintLongListTop",
                        2.0);
    benchmark::Shutdown();
    return 0;
}
