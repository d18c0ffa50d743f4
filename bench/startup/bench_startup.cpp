// How long the desktop program takes to show itself, as whole processes on the offscreen
// platform, against a bare QApplication with one shown QWidget:
//   the frame's first paint            <= 1.3 x the bare window's
//   the preview page showing the week  <= 2.0 x (read from the local data folder, no network)
// and which libraries are loaded by the time the window shows that a bare Qt window does not
// load, with those the start never uses (the download path) called out. Then the command line,
// as whole processes from start to exit:
//   qarlin-cli --version               <= 1.3 x a bare QCoreApplication that prints one line
//   qarlin-cli now (93 channels)       <= 2.5 x a C program answering the same from the week's
//                                             files with read(2) alone (the floor)
#include "BenchReport.h"
#include "InstalledSampleWeek.h"
#include "SampleWeekWriter.h"

#include "core/platform/Clock.h"
#include "core/schedule/ScheduleStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <cstdio>

using namespace qarlin;

namespace {

// A data folder with the current week installed (the start reloads it, nothing is downloaded)
// and a settings file of its own, pointing at a port where nothing listens.
struct StartupData {
    QTemporaryDir dir;
    QString dataFolder = dir.filePath(QStringLiteral("data"));
    QString settingsFile = dir.filePath(QStringLiteral("config/Qarlin.conf"));

    StartupData() {
        const SystemClock clock;
        const ScheduleStore store(dataFolder, clock);
        tools::SampleWeekWriter(store.currentMonday()).writeAll(store.currentWeekFolder());
        QFile settings(settingsFile);
        QDir().mkpath(QFileInfo(settingsFile).path());
        if (settings.open(QIODevice::WriteOnly))
            settings.write("[General]\nScheduleArchiveUrl=http://127.0.0.1:9/download/showtime.zip\nCarrierProxy=\n");
    }
};

StartupData& data() {
    static StartupData instance;
    return instance;
}

QString tool(const char* name) {
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1StringView(name);
}

// Starts the program and waits for its line beginning with `marker`; the seconds it took, or a
// negative number when it ended or timed out without it. The line's rest (the libraries) goes
// to `libraries`.
double timeUntil(const QString& program, const QStringList& arguments, const QByteArray& marker,
                 QStringList* libraries = nullptr) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    QByteArray line;
    while (!line.endsWith('\n')) {
        if (!process.waitForReadyRead(20000))
            break;
        line += process.readAllStandardOutput();
    }
    const double seconds = static_cast<double>(timer.nsecsElapsed()) * 1e-9;
    process.waitForFinished(20000);
    if (!line.startsWith(QByteArray(marker + ' ')))
        return -1;
    if (libraries != nullptr)
        *libraries = QString::fromUtf8(line.mid(marker.size() + 1).trimmed()).split(QLatin1Char(';'));
    return seconds;
}

void runStartup(benchmark::State& state, const QString& program, const QStringList& arguments,
                const QByteArray& marker) {
    for (auto _ : state) {
        const double seconds = timeUntil(program, arguments, marker);
        if (seconds < 0) {
            state.SkipWithError("the program did not report its start");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BareWindowFirstPaint(benchmark::State& state) {
    runStartup(state, tool("qarlin-bench-bare-window"), {}, "shown");
}

void FrameFirstPaint(benchmark::State& state) {
    runStartup(state, tool("qarlin-bench-startup-probe"),
               {QStringLiteral("frame"), data().dataFolder, data().settingsFile}, "shown");
}

void PreviewShowsWeek(benchmark::State& state) {
    runStartup(state, tool("qarlin-bench-startup-probe"),
               {QStringLiteral("week"), data().dataFolder, data().settingsFile}, "week");
}

// Runs the program to its end; the seconds it took, or a negative number when it failed.
double timeToExit(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(20000))
        return -1;
    const double seconds = static_cast<double>(timer.nsecsElapsed()) * 1e-9;
    // Read after the clock stops: the output's size is checked, not timed.
    const qsizetype lines = process.readAllStandardOutput().count('\n');
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || lines == 0)
        return -1;
    return seconds;
}

void runToExit(benchmark::State& state, const QString& program, const QStringList& arguments) {
    for (auto _ : state) {
        const double seconds = timeToExit(program, arguments);
        if (seconds < 0) {
            state.SkipWithError("the program failed");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

bench::InstalledSampleWeek& cliWeek() {
    static bench::InstalledSampleWeek instance;
    return instance;
}

void BareCoreApplication(benchmark::State& state) {
    runToExit(state, tool("qarlin-bench-bare-core"), {});
}

void LinkedQtCore(benchmark::State& state) {
    runToExit(state, tool("qarlin-bench-linked-core"), {});
}

void CliVersion(benchmark::State& state) {
    runToExit(state, QStringLiteral(QARLIN_CLI_PATH), {QStringLiteral("--version")});
}

// The week's Wednesday at 19:30 in Shanghai, on all 93 channels.
void CliNow(benchmark::State& state) {
    runToExit(state, QStringLiteral(QARLIN_CLI_PATH),
              {QStringLiteral("--data-dir"), cliWeek().dir.path(), QStringLiteral("--tz"),
               QStringLiteral("Asia/Shanghai"), QStringLiteral("--now"), QStringLiteral("2011-04-13 19:30"),
               QStringLiteral("now")});
}

void NowFloor(benchmark::State& state) {
    runToExit(state, tool("qarlin-bench-now-floor"),
              {cliWeek().store.currentWeekFolder(), QStringLiteral("2011年4月13日"), QStringLiteral("19:30")});
}

// Libraries the start has no use for: a download's (libcurl with its protocol libraries,
// minizip) and the image format plugins of formats the program has no image in.
bool unusedByTheStart(const QString& library) {
    static const char* const prefixes[] = {"libcurl",  "libminizip", "libnghttp2", "libssh2", "librtmp", "libldap",
                                           "liblber",  "libpsl",     "libqjpeg",   "libjpeg", "libqgif", "libqico",
                                           "libqwebp", "libqtiff",   "libqicns",   "libqtga", "libqwbmp"};
    for (const char* prefix : prefixes)
        if (library.startsWith(QLatin1StringView(prefix)))
            return true;
    return false;
}

void reportLibraries() {
    QStringList bare;
    QStringList frame;
    if (timeUntil(tool("qarlin-bench-bare-window"), {}, "shown", &bare) < 0 ||
        timeUntil(tool("qarlin-bench-startup-probe"), {QStringLiteral("frame"), data().dataFolder, data().settingsFile},
                  "shown", &frame) < 0) {
        std::printf("libraries at the first paint: not measured\n");
        return;
    }
    const QSet<QString> bareSet(bare.begin(), bare.end());
    QStringList extra;
    QStringList unused;
    for (const QString& library : frame) {
        if (bareSet.contains(library))
            continue;
        extra.append(library);
        if (unusedByTheStart(library))
            unused.append(library);
    }
    std::printf("libraries at the first paint beyond a bare window (%lld): %s\n", static_cast<long long>(extra.size()),
                qPrintable(extra.join(QStringLiteral(", "))));
    std::printf("loaded before the window shows but unused by the start: %s\n",
                unused.isEmpty() ? "none" : qPrintable(unused.join(QStringLiteral(", "))));
}

// How much of `now` is Qt's own start, which no command can go below: a bare QCoreApplication
// against the same C floor, and what qarlin-cli now adds to that bare start.
// How much of the floor's multiple Qt itself takes before a command does anything.
void printStartFloor(const bench::RecordingReporter& reporter) {
    const double bare = reporter.seconds("BareCoreApplication/iterations:30/manual_time");
    const double linked = reporter.seconds("LinkedQtCore/iterations:30/manual_time");
    const double floor = reporter.seconds("NowFloor/iterations:30/manual_time");
    const double now = reporter.seconds("CliNow/iterations:30/manual_time");
    if (bare <= 0 || linked <= 0 || floor <= 0 || now <= 0) {
        std::printf("bare QCoreApplication / read(2) floor in C: not measured\n");
        return;
    }
    std::printf("bare QCoreApplication / read(2) floor in C: %.3f (Qt's start alone, %.2f ms against %.2f ms); "
                "qarlin-cli now adds %.2f ms to it, %.3f x the floor\n",
                bare / floor, bare * 1e3, floor * 1e3, (now - bare) * 1e3, (now - bare) / floor);
    std::printf("Qt Core linked, no application object / read(2) floor in C: %.3f (%.2f ms)\n", linked / floor,
                linked * 1e3);
}

} // namespace

BENCHMARK(BareWindowFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(FrameFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(PreviewShowsWeek)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BareCoreApplication)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(LinkedQtCore)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(CliVersion)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(NowFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(CliNow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    qarlin::bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("frame first paint / bare window", "FrameFirstPaint/iterations:10/manual_time",
                        "BareWindowFirstPaint/iterations:10/manual_time", 1.3);
    reporter.printRatio("preview showing the week / bare window", "PreviewShowsWeek/iterations:10/manual_time",
                        "BareWindowFirstPaint/iterations:10/manual_time", 2.0);
    reporter.printRatio("qarlin-cli --version / bare QCoreApplication", "CliVersion/iterations:30/manual_time",
                        "BareCoreApplication/iterations:30/manual_time", 1.3);
    reporter.printRatio("qarlin-cli now / read(2) floor in C", "CliNow/iterations:30/manual_time",
                        "NowFloor/iterations:30/manual_time", 2.5);
    printStartFloor(reporter);
    reportLibraries();
    benchmark::Shutdown();
    return 0;
}
