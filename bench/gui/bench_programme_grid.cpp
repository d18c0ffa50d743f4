// The programme grid paints only the cells in view, so a screenful costs about what a table view
// of the same size pays for its plain text cells; and opening the window with a full week loaded
// (a day's cells for 93 channels through OnAir) costs little more than the listings page's first
// show over the same week.
#include "BenchReport.h"
#include "InstalledSampleWeek.h"

#include "gui/controls/ScreenScale.h"
#include "gui/grid/ProgrammeGridView.h"
#include "gui/grid/ProgrammeGridWindow.h"
#include "gui/preview/PreviewPage.h"

#include "core/schedule/ChannelCatalog.h"
#include "core/schedule/ListingLoader.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QTableView>

using namespace qarlin;
using namespace qarlin::gui;

namespace {

const ScreenScale scale(96, 96);
constexpr int viewWidth = 720;
constexpr int viewHeight = 440;

// The sample week loaded into a catalog once for every benchmark.
struct LoadedWeek {
    LoadedWeek() {
        ListingLoader::applyListings(catalog,
                                     ListingLoader(week.store, week.clock.timeZone()).readAllListings(catalog));
    }
    bench::InstalledSampleWeek week;
    ChannelCatalog catalog;
};

LoadedWeek& loaded() {
    static LoadedWeek instance;
    return instance;
}

// A table of the grid's rows and columns (93 channels × 48 half hours) of plain titles, with the
// channels and times as its headers, the grid's line height and column width.
class PlainCells final : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 93; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 48; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        return QStringLiteral("电视剧：渴望（第%1集）").arg(index.row() + index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        if (orientation == Qt::Horizontal)
            return QStringLiteral("%1:%2")
                .arg(section / 2, 2, 10, QLatin1Char('0'))
                .arg(section % 2 * 30, 2, 10, QLatin1Char('0'));
        return QStringLiteral("CCTV-%1").arg(section + 1);
    }
};

void PaintGrid(benchmark::State& state) {
    ProgrammeGridWindow window(loaded().catalog, loaded().week.store, loaded().week.clock, scale);
    window.resize(viewWidth, viewHeight + 30);
    window.showToday();
    window.show();
    QApplication::processEvents();
    QWidget& viewport = *window.view().viewport();
    QImage target(viewport.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        viewport.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["cells"] = window.view().cellCount();
}

void PaintTable(benchmark::State& state) {
    // The grid's viewport size, with the same line height and column width.
    ProgrammeGridWindow sizing(loaded().catalog, loaded().week.store, loaded().week.clock, scale);
    sizing.resize(viewWidth, viewHeight + 30);
    sizing.showToday();
    sizing.show();
    QApplication::processEvents();
    const QSize size = sizing.view().viewport()->size();
    const GridMetrics metrics = GridMetrics::at(scale);
    sizing.hide();

    PlainCells model;
    QTableView table;
    table.setFont(scale.dialogFont());
    table.setModel(&model);
    table.verticalHeader()->setDefaultSectionSize(metrics.lineHeight);
    table.verticalHeader()->setFixedWidth(metrics.channelColumn);
    table.horizontalHeader()->setDefaultSectionSize(metrics.halfHourWidth);
    table.horizontalHeader()->setFixedHeight(metrics.headerHeight);
    table.resize(
        size + QSize(table.verticalScrollBar()->sizeHint().width(), table.horizontalScrollBar()->sizeHint().height()));
    table.show();
    table.horizontalScrollBar()->setValue(24 * metrics.halfHourWidth);
    QApplication::processEvents();
    QImage target(table.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        table.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}

// The window made, opened on today and painted, with the week loaded already.
void GridFirstShow(benchmark::State& state) {
    QImage target(viewWidth, viewHeight + 30, QImage::Format_RGB32);
    for (auto _ : state) {
        ProgrammeGridWindow window(loaded().catalog, loaded().week.store, loaded().week.clock, scale);
        window.resize(viewWidth, viewHeight + 30);
        window.showToday();
        window.show();
        window.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}

// The listings page made, set on today with its first channel, and painted, over the same week.
void PreviewFirstShow(benchmark::State& state) {
    QImage target(240, 300, QImage::Format_RGB32);
    for (auto _ : state) {
        PreviewPage page(loaded().catalog, loaded().week.store, loaded().week.clock, scale);
        page.resize(240, 300);
        page.initialise();
        page.show();
        page.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}

BENCHMARK(PaintGrid)->Unit(benchmark::kMicrosecond);
BENCHMARK(PaintTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(GridFirstShow)->Unit(benchmark::kMicrosecond);
BENCHMARK(PreviewFirstShow)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("paint the grid's visible area / a table view of the same size and cells", "PaintGrid",
                        "PaintTable", 2.0);
    reporter.printRatio("grid window's first show / the listings page's first show, full week", "GridFirstShow",
                        "PreviewFirstShow", 1.5);
    benchmark::Shutdown();
    return 0;
}
