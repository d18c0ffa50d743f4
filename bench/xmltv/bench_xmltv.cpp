// Importing an XMLTV guide (read, map, convert, install every week) against decompressing and
// reading the same bytes, the floor any import stands on; beside it XMLTV's own tv_sort on the
// same guide (decompressed first: it reads no gzip) when it is installed. The guide is
// $QARLIN_XMLTV_GUIDE, else the real guide of the shared real data, else a generated one of the
// same shape (953 channels, ~141 000 programmes).
#include "BenchReport.h"

#include "core/platform/Clock.h"
#include "core/schedule/ChannelCatalog.h"
#include "core/schedule/ScheduleStore.h"
#include "core/xmltv/ChannelMapper.h"
#include "core/xmltv/GzipInputDevice.h"
#include "core/xmltv/XmltvImport.h"
#include "core/xmltv/XmltvReader.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <expat.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>

using namespace qarlin;
using namespace Qt::StringLiterals;

namespace {

// One temporary folder for the whole process, created on first use and removed at exit. The
// generated guide, the plain XML, the store's data and tv_sort's output all go into it.
QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

// A guide like the real one: numbered channels, the first ones with catalog names.
QString generatedGuide() {
    const QString path = scratch().filePath(u"generated.xml.gz"_s);
    gzFile file = gzopen(QFile::encodeName(path).constData(), "wb6");
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n";
    // 953 channels of 148 programmes each give 141 044 programmes.
    constexpr int channels = 953;
    constexpr int perChannel = 148;
    for (int c = 1; c <= channels; ++c)
        text += "  <channel id=\"" + QByteArray::number(c) + "\">\n    <display-name lang=\"zh\">" +
                QByteArray(c <= 12 ? "CCTV" : "频道") + QByteArray::number(c) + "</display-name>\n  </channel>\n";
    // The offset must stay at eight hours: the format strings below write "+0800" as fixed text,
    // so another zone here would make the stamps name the wrong instants.
    const QDateTime first(QDate(2026, 7, 9), QTime(0, 0), QTimeZone(8 * 3600));
    for (int c = 1; c <= channels; ++c)
        for (int p = 0; p < perChannel; ++p) {
            // Programmes of a channel follow each other without gaps, 55 minutes each. Number 147
            // starts 8085 minutes after the first, so every channel ends on 14 July at 15:40.
            const QDateTime start = first.addSecs(static_cast<qint64>(p) * 55 * 60);
            text += "  <programme start=\"" + start.toString(u"yyyyMMddHHmmss +0800"_s).toLatin1() + "\" stop=\"" +
                    start.addSecs(55 * 60).toString(u"yyyyMMddHHmmss +0800"_s).toLatin1() + "\" channel=\"" +
                    QByteArray::number(c) + "\">\n    <title lang=\"zh\">节目" + QByteArray::number(p) +
                    "</title>\n  </programme>\n";
            // Hand the text to zlib whenever it passes 1 MiB, so memory stays bounded; what
            // remains after the loops goes out with the closing tag.
            if (text.size() > (1 << 20)) {
                gzwrite(file, text.constData(), static_cast<unsigned>(text.size()));
                text.clear();
            }
        }
    text += "</tv>\n";
    gzwrite(file, text.constData(), static_cast<unsigned>(text.size()));
    // Closing flushes the compressor and writes the gzip trailer, so the path may be read only
    // after this.
    gzclose(file);
    return path;
}

const QString& guide() {
    // The choice is made once and kept, so every benchmark reads the same file and a generated
    // guide is written only once.
    static const QString path = [] {
        const QString given = qEnvironmentVariable("QARLIN_XMLTV_GUIDE");
        if (!given.isEmpty())
            return given;
        const QString real = QStringLiteral(QARLIN_REALDATA_DIR "/xmltv/epg-880824.xml.gz");
        if (QFile::exists(real))
            return real;
        return generatedGuide();
    }();
    return path;
}

void ReadGuideBytes(benchmark::State& state) {
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    std::int64_t bytes = 0;
    for (auto _ : state) {
        // A new device in each iteration starts decompressing from the first byte again.
        GzipInputDevice device(guide());
        device.open(QIODevice::ReadOnly);
        qint64 got = 0;
        // read() gives 0 at the end and -1 on an error; either ends the loop.
        while ((got = device.read(chunk.data(), chunk.size())) > 0)
            bytes += got;
        benchmark::DoNotOptimize(chunk.data());
    }
    // The total is of decompressed bytes over all iterations, so the reported rate is that of the
    // XML text, not of the gzip file.
    state.SetBytesProcessed(bytes);
}
// The repetition count becomes part of the reported name, "ReadGuideBytes/repeats:5", by which
// main() looks the result up; change both together.
BENCHMARK(ReadGuideBytes)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void ImportGuide(benchmark::State& state) {
    // The instant is in milliseconds: 13 July 2026, 19:00 in Shanghai. It lies inside the
    // generated guide's span of 9 to 14 July, and being fixed it makes runs comparable.
    const FixedClock clock(QTimeZone("Asia/Shanghai"), 1783940400000);
    const ChannelCatalog catalog;
    const ChannelMapper mapper(catalog);
    // The store is shared by all iterations, so each one after the first installs into the folder
    // the previous one left.
    const ScheduleStore store(scratch().filePath(u"data"_s), clock);
    int fed = 0;
    for (auto _ : state) {
        XmltvImport import(catalog, mapper, clock.timeZone());
        // Reading comes first; if it fails, install() is not called and errorText() tells of the
        // reading.
        if (!import.readFile(guide()) || !import.install(store)) {
            state.SkipWithError(import.errorText().toStdString().c_str());
            return;
        }
        // Overwritten, not summed: the counter shows the last iteration's number of channels.
        fed = static_cast<int>(import.report().fed.size());
    }
    state.counters["catalog_channels_fed"] = fed;
}
BENCHMARK(ImportGuide)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The XML reading alone (every element handed to a sink that keeps nothing), to tell the reader's
// share of the import from the mapping's and the writing's.
class NullSink final : public XmltvSink {
public:
    void channel(const XmltvChannel& channel) override { benchmark::DoNotOptimize(channel.id.size()); }
    bool programme(XmltvProgramme&& programme) override {
        benchmark::DoNotOptimize(programme.start);
        return true;
    }
};

void ReadGuideXml(benchmark::State& state) {
    for (auto _ : state) {
        NullSink sink;
        XmltvReader reader;
        if (!reader.readFile(guide(), sink)) {
            state.SkipWithError(reader.errorText().toStdString().c_str());
            return;
        }
    }
}
BENCHMARK(ReadGuideXml)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// expat alone over the decompressed bytes, copying each programme's start, stop, channel and
// title: what any import through expat costs at least, without limits, decoding or mapping.
class ExpatWalk final {
public:
    // Naming UTF-8 here overrides the encoding the document declares. The parser keeps `this` as
    // user data, because expat calls plain functions and the static handlers need it to find their
    // object.
    ExpatWalk() : m_parser(XML_ParserCreate("UTF-8")) {
        XML_SetUserData(m_parser, this);
        XML_SetElementHandler(m_parser, &ExpatWalk::onStart, &ExpatWalk::onEnd);
        XML_SetCharacterDataHandler(m_parser, &ExpatWalk::onText);
    }
    ~ExpatWalk() { XML_ParserFree(m_parser); }
    // XML_Parse returns 0 on an error, so true means the piece was accepted. `last` tells expat
    // that no more input follows.
    bool parse(const char* bytes, int size, bool last) { return XML_Parse(m_parser, bytes, size, last) != 0; }
    std::int64_t programmes = 0;

private:
    static void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
        auto& walk = *static_cast<ExpatWalk*>(data);
        if (std::strcmp(name, "programme") == 0) {
            // expat passes names and values alternately and ends the array with a null pointer,
            // hence the step of two: a[0] is "start", a[1] its value.
            for (const XML_Char** a = attributes; *a != nullptr; a += 2) {
                if (std::strcmp(a[0], "start") == 0)
                    walk.m_start = a[1];
                else if (std::strcmp(a[0], "stop") == 0)
                    walk.m_stop = a[1];
                else if (std::strcmp(a[0], "channel") == 0)
                    walk.m_channel = a[1];
            }
        } else if (std::strcmp(name, "title") == 0) {
            // Collecting starts empty for each title, so with several titles in a programme the
            // last one remains.
            walk.m_inTitle = true;
            walk.m_title.clear();
        }
    }
    static void XMLCALL onEnd(void* data, const XML_Char* name) {
        auto& walk = *static_cast<ExpatWalk*>(data);
        // Any end tag stops the collecting; otherwise the line breaks and indentation after the
        // title would be appended to it.
        walk.m_inTitle = false;
        if (std::strcmp(name, "programme") == 0) {
            ++walk.programmes;
            benchmark::DoNotOptimize(walk.m_title.data());
        }
    }
    // The text is not null-terminated and one title may arrive in several calls, so each piece is
    // appended by its length.
    static void XMLCALL onText(void* data, const XML_Char* text, int length) {
        auto& walk = *static_cast<ExpatWalk*>(data);
        if (walk.m_inTitle)
            walk.m_title.append(text, static_cast<std::size_t>(length));
    }

    XML_Parser m_parser;
    std::string m_start;
    std::string m_stop;
    std::string m_channel;
    std::string m_title;
    bool m_inTitle = false;
};

void ExpatOnlyWalk(benchmark::State& state) {
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    std::int64_t programmes = 0;
    for (auto _ : state) {
        GzipInputDevice device(guide());
        device.open(QIODevice::ReadOnly);
        ExpatWalk walk;
        qint64 got = 0;
        while ((got = device.read(chunk.data(), chunk.size())) > 0)
            if (!walk.parse(chunk.constData(), static_cast<int>(got), false)) {
                state.SkipWithError("expat refused the guide");
                return;
            }
        // An empty last piece tells expat that the document is complete.
        walk.parse(nullptr, 0, true);
        // Each walk counts from zero, so this is the count of one pass, 141 044 for the generated
        // guide.
        programmes = walk.programmes;
    }
    state.counters["programmes"] = static_cast<double>(programmes);
}
BENCHMARK(ExpatOnlyWalk)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The guide as plain XML: XMLTV's tools do not read gzip. Written once, outside the timing.
const QString& plainGuide() {
    // An empty path stands for failure and is kept like a good one: later calls do not try again.
    static const QString path = [] {
        GzipInputDevice device(guide());
        if (!device.open(QIODevice::ReadOnly))
            return QString();
        QFile out(scratch().filePath(u"guide.xml"_s));
        if (!out.open(QIODevice::WriteOnly))
            return QString();
        QByteArray chunk(64 * 1024, Qt::Uninitialized);
        qint64 got = 0;
        while ((got = device.read(chunk.data(), chunk.size())) > 0)
            if (out.write(chunk.constData(), got) != got)
                return QString();
        // got is 0 after a full read and negative after a read error. Leaving the lambda closes
        // the file, which flushes it before tv_sort opens it.
        return got < 0 ? QString() : out.fileName();
    }();
    return path;
}

// XMLTV's own sorter on the same guide (decompressed), one process per iteration.
void TvSort(benchmark::State& state) {
    const QString program = QStandardPaths::findExecutable(u"tv_sort"_s);
    if (program.isEmpty()) {
        state.SkipWithError("tv_sort (xmltv-util) is not installed");
        return;
    }
    // This first call also does the decompressing, which keeps it out of the timed loop.
    if (plainGuide().isEmpty()) {
        state.SkipWithError("the guide could not be decompressed");
        return;
    }
    // The installed DTD, not one fetched from the network.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XMLTV_SUPPLEMENT"_s, u"/usr/share/xmltv"_s);
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, {u"--output"_s, scratch().filePath(u"sorted.xml"_s), plainGuide()});
        // -1 waits without a limit instead of the default 30 seconds. A program that did not
        // start, crashed or returned a nonzero code counts as failed.
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            const QByteArray error = "tv_sort failed: " + process.readAllStandardError().left(500);
            state.SkipWithError(error.constData());
            return;
        }
    }
}
// A single run without repetitions, reported as "TvSort/iterations:1", the name main() asks for.
BENCHMARK(TvSort)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Calling guide() here also generates the guide, if one is needed, before any timing begins.
    std::printf("guide: %s\n", qPrintable(guide()));
    bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("XML reading alone / decompress and read", "ReadGuideXml/repeats:5", "ReadGuideBytes/repeats:5",
                        3.0);
    reporter.printRatio("import / decompress and read", "ImportGuide/repeats:5", "ReadGuideBytes/repeats:5", 3.0);
    reporter.printRatio("expat-only walk / decompress and read", "ExpatOnlyWalk/repeats:5", "ReadGuideBytes/repeats:5",
                        3.0);
    const double sort = reporter.seconds("TvSort/iterations:1");
    const double import = reporter.seconds("ImportGuide/repeats:5");
    // Both times must be positive, which also keeps the division valid. With 60 s for tv_sort and
    // 2 s for the import it prints 30.00; above 1 the import is faster.
    if (sort > 0 && import > 0)
        std::printf("tv_sort / import: %.2f\n", sort / import);
    else
        std::printf("tv_sort / import: not measured (tv_sort missing or failed)\n");
    return 0;
}
