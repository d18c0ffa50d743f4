// The whole pipeline with the real tools: a sample week, served by qarlin-schedule-server,
// downloaded and installed by UpdateService into a fresh data folder, then loaded.
#include "core/schedule/ChannelCatalog.h"
#include "core/schedule/ListingLoader.h"
#include "core/schedule/ScheduleStore.h"
#include "core/update/UpdateService.h"

#include "ChildProcess.h"
#include "DownloadReports.h"
#include "SampleWeekWriter.h"
#include "support/ManualClock.h"
#include "support/TempDataFolder.h"
#include "support/TestPaths.h"
#include "support/UpdateReports.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

using namespace qarlin;
using namespace qarlin::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// qarlin-schedule-server on a free loopback port; it ends by itself after its lifetime and is
// stopped at the end of the test in any case.
class ServerProcess final {
public:
    // Port 0 lets the system pick a free port, so the real one is known only from the line the
    // server prints.
    explicit ServerProcess(const QStringList& arguments)
        : m_process(binaryDir() + u"/tools/schedule-server/qarlin-schedule-server"_s,
                    QStringList{u"--port"_s, u"0"_s, u"--lifetime-ms"_s, u"60000"_s} + arguments) {
        // The constructor blocks until the server announces its address, for 30 s at most. Without
        // a matching line the URL stays empty, which the tests check before they go on.
        const QRegularExpression serving(u"^serving (http://127\\.0\\.0\\.1:\\d+/download/showtime\\.zip)"_s);
        const QRegularExpressionMatch match = serving.match(QString::fromUtf8(m_process.readLine(30s)));
        if (match.hasMatch())
            m_url = match.captured(1);
    }

    const QString& url() const { return m_url; }

private:
    ChildProcess m_process;
    QString m_url;
};

struct Pipeline {
    const char* label;
    bool generateInTest; // true: the test writes the week and serves it with --folder
    QStringList serverArguments;
};

// GoogleTest finds this overload by argument type and prints the label in failure messages instead
// of the raw bytes of the struct.
void PrintTo(const Pipeline& c, std::ostream* os) {
    *os << c.label;
}

class EndToEnd : public ::testing::TestWithParam<Pipeline> {};

TEST_P(EndToEnd, SampleWeekServedDownloadedInstalledAndLoaded) {
    const ManualClock clock("Asia/Shanghai", u"2011-04-13 20:00"_s);
    const TempDataFolder scratch;
    QStringList arguments = GetParam().serverArguments;
    const QString week = scratch.filePath(u"week"_s);
    if (GetParam().generateInTest) {
        ASSERT_TRUE(tools::SampleWeekWriter(QDate(2011, 4, 11)).writeAll(week));
        arguments << u"--folder"_s << week;
    }
    const ServerProcess server(arguments);
    ASSERT_FALSE(server.url().isEmpty()) << "the schedule server did not start";

    const TempDataFolder data;
    const ScheduleStore store(data.path(), clock);
    UpdateService service(store, server.url());
    UpdateReports reports(service);
    ASSERT_EQ(service.startUpdate(), 0);
    ASSERT_EQ(reports.waitForEnd(u"download"_s, 60s), 1);

    const QString installed = store.currentWeekFolder();
    EXPECT_EQ(installed, data.path() + u"/programs/2011-4-11/"_s);
    ChannelCatalog catalog;
    EXPECT_EQ(static_cast<int>(QDir(installed).entryList(QDir::Files).size()), catalog.channelCount());
    if (GetParam().generateInTest) {
        for (const QString& name : QDir(week).entryList(QDir::Files))
            EXPECT_EQ(readFile(installed + name), readFile(week + u'/' + name)) << name.toStdString();
    }
    EXPECT_EQ(QDir(data.filePath(u"tmp"_s)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

    // The reload stage, as the front ends run it.
    const ListingLoader loader(store, clock.timeZone());
    std::optional<WeekUsed> used;
    ASSERT_TRUE(service.startReload([&] { used = loader.loadAllListings(catalog); }));
    ASSERT_EQ(reports.waitForEnd(u"reload"_s, 60s), 1);
    EXPECT_EQ(used, WeekUsed::Current);
    int channelsWithRows = 0;
    catalog.forEachChannel([&](Channel& channel) {
        std::size_t rows = 0;
        for (const DayList& day : channel.days)
            rows += day.size();
        channelsWithRows += rows >= 7 * 40 ? 1 : 0;
    });
    EXPECT_EQ(channelsWithRows, catalog.channelCount());
}

// The second case asks for Thursday 2011-04-14 and still expects the folder 2011-4-11, so the
// server has to find the Monday of the week itself. The labels become part of the test names, so
// they may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, EndToEnd,
                         ::testing::Values(Pipeline{"Utf8WeekFromAFolder", true, {}},
                                           Pipeline{"Gb18030WeekMadeByTheServer",
                                                    false,
                                                    {u"--week"_s, u"2011-04-14"_s, u"--encoding"_s, u"gb18030"_s}}),
                         [](const ::testing::TestParamInfo<Pipeline>& info) { return info.param.label; });

// The server's fault options, seen through the whole update.
struct Fault {
    const char* label;
    QStringList arguments;
    int download;        // the download stage's outcome
    qint64 archiveBytes; // the size of what stays in tmp/showtime.zip; -1: any size
    // The signature that opens a ZIP file's first entry. A row whose file stays empty or holds
    // something else has to override it.
    QByteArray archiveStart = "PK\x03\x04";
};

void PrintTo(const Fault& c, std::ostream* os) {
    *os << c.label;
}

class ServerFaults : public ::testing::TestWithParam<Fault> {};

TEST_P(ServerFaults, FailTheDownloadOrInstallNothing) {
    const ManualClock clock("Asia/Shanghai", u"2011-04-13 20:00"_s);
    const ServerProcess server(QStringList{u"--week"_s, u"2011-04-11"_s} + GetParam().arguments);
    ASSERT_FALSE(server.url().isEmpty());
    const TempDataFolder data;
    const ScheduleStore store(data.path(), clock);
    DownloadOptions options;
    // A stalling server trips the stall time-out (60 s) once it has stopped sending, and not before.
    if (GetParam().arguments.contains(u"--stall-after"_s))
        options.steadyClock = clockJumpingAt(data.filePath(u"tmp/showtime.zip"_s), GetParam().archiveBytes);
    UpdateService service(store, server.url(), options);
    UpdateReports reports(service);
    ASSERT_EQ(service.startUpdate(), 0);
    EXPECT_EQ(reports.waitForEnd(u"download"_s, 60s), GetParam().download);
    EXPECT_FALSE(QFileInfo::exists(store.programsFolder()));
    const QString archive = data.filePath(u"tmp/showtime.zip"_s);
    if (GetParam().archiveBytes >= 0) {
        EXPECT_EQ(QFileInfo(archive).size(), GetParam().archiveBytes);
    }
    EXPECT_TRUE(readFile(archive).startsWith(GetParam().archiveStart)) << "the partial download stays";
}

INSTANTIATE_TEST_SUITE_P(Table, ServerFaults,
                         ::testing::Values(Fault{"TruncateAfter", {u"--truncate-after"_s, u"40000"_s}, 0, 40000},
                                           Fault{"NoLength", {u"--no-length"_s}, 0, 0, QByteArray()},
                                           Fault{"StallAfter", {u"--stall-after"_s, u"16384"_s}, 0, 16384},
                                           // An error page is a failed download: nothing of it is stored.
                                           Fault{"NotFound", {u"--not-found"_s}, 0, 0, QByteArray()}),
                         [](const ::testing::TestParamInfo<Fault>& info) { return info.param.label; });

} // namespace
