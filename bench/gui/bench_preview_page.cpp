// Choosing a channel in the listings page's tree, with a full week loaded, should cost little
// more than painting the list it fills: the rows are shared entries put in at once, the scroll to
// the programme on the air is one pass, and only the visible rows are drawn.
#include "BenchReport.h"
#include "InstalledSampleWeek.h"

#include "gui/controls/ScreenScale.h"
#include "gui/controls/TintedTreeView.h"
#include "gui/preview/PreviewPage.h"
#include "gui/preview/ProgramListBox.h"

#include "core/schedule/ChannelCatalog.h"

#include <QApplication>
#include <QImage>
#include <QTreeWidgetItem>

using namespace qarlin;
using namespace qarlin::gui;

namespace {

// The page at its usual size on today's tab (Wednesday), the sample week loaded.
struct PageScene {
    PageScene() : page(catalog, week.store, week.clock, ScreenScale(96, 96)) {
        page.resize(240, 300);
        page.show();
        page.initialise();
        page.reloadListings();
        QApplication::processEvents();
        channel = page.channelTree()->currentItem(); // CCTV-1
        group = channel->parent();
    }
    ProgramListBox& list() { return *page.programList(page.selectedTab()); }

    bench::InstalledSampleWeek week;
    ChannelCatalog catalog;
    PreviewPage page;
    QTreeWidgetItem* channel = nullptr;
    QTreeWidgetItem* group = nullptr;
    QImage target{240, 180, QImage::Format_RGB32};
};

// Tree selection to a painted list. Between two picks the group item is chosen (untimed), which
// leaves the list as it is, so every pick changes the selection and fills the same list again.
void ChooseChannel(benchmark::State& state) {
    PageScene scene;
    for (auto _ : state) {
        state.PauseTiming();
        scene.page.channelTree()->setCurrentItem(scene.group);
        state.ResumeTiming();
        scene.page.channelTree()->setCurrentItem(scene.channel);
        scene.list().render(&scene.target);
        benchmark::DoNotOptimize(scene.target.constBits());
    }
    state.counters["rows"] = scene.list().count();
}

// The same list painted with its rows already in it.
void PaintFilledList(benchmark::State& state) {
    PageScene scene;
    for (auto _ : state) {
        scene.list().render(&scene.target);
        benchmark::DoNotOptimize(scene.target.constBits());
    }
    state.counters["rows"] = scene.list().count();
}

BENCHMARK(ChooseChannel)->Unit(benchmark::kMicrosecond);
BENCHMARK(PaintFilledList)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("choose a channel (fill, scroll, paint) / paint the filled list, full week", "ChooseChannel",
                        "PaintFilledList", 1.5);
    benchmark::Shutdown();
    return 0;
}
