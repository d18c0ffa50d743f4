// The desktop program's ordinary update path on a week built from an XMLTV guide by the schedule
// server.
#include "CliRunner.h"
#include "LoopbackHttpServer.h"
#include "ScheduleServerProcess.h"

#include "support/TempDataFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

#include <optional>
#include <vector>

using namespace Qt::StringLiterals;
using qarlin::test::CliRun;
using qarlin::test::CliRunner;
using qarlin::test::fixturePath;
using qarlin::test::HttpReply;
using qarlin::test::LoopbackHttpServer;
using qarlin::test::ScheduleServerProcess;
using qarlin::test::TempDataFolder;

namespace {

// Runs the whole chain: the server turns the guide into a week, `update` installs it into an empty
// data folder, and `now` reads it back. The second command depends on the first, because the two
// runs share nothing but the data folder named in their common options.
TEST(CliXmltvServer, UpdateInstallsTheWeekServedFromAGuide) {
    // The server builds the week in its own zone.
    qputenv("TZ", "Asia/Shanghai");
    // The day given to --week is a Wednesday, yet the week installed below is named 2026-7-13, its
    // Monday. A date inside the week is enough to select it.
    const ScheduleServerProcess server(
        {u"--xmltv"_s, fixturePath(u"xmltv/small-guide.xml"_s), u"--week"_s, u"2026-07-15"_s}, 1);
    // An empty address means the server did not come up. The assertion ends the test here with the
    // server's own error text, rather than letting `update` fail later for a less telling reason.
    ASSERT_FALSE(server.url().isEmpty()) << server.errorText().toStdString();
    const CliRunner runner;
    const TempDataFolder data;
    // These options go before the command name in each run. --now pins the clock to Monday 20:30,
    // so what counts as on air does not depend on the day the test runs, and --tz makes the
    // reader's zone independent of the machine's.
    const QStringList global = {u"--data-dir"_s,    data.path(), u"--tz"_s,
                                u"Asia/Shanghai"_s, u"--now"_s,  u"2026-07-13 20:30"_s};
    const CliRun update = runner.run(global + QStringList{u"update"_s, u"--url"_s, server.url()});
    ASSERT_EQ(update.exitCode, 0) << update.errText().toStdString();
    EXPECT_TRUE(update.outText().contains(u"installed the week 2026-7-13"_s)) << update.outText().toStdString();
    const CliRun now = runner.run(global + QStringList{u"--json"_s, u"now"_s});
    // Each row is reduced to "channel title" in output order, so the comparison checks the order
    // and the number of rows as well as their text.
    QStringList onAir;
    for (const QJsonValue& row : now.json().array())
        onAir.append(row.toObject().value(u"channel"_s).toString() + u' ' +
                     row.toObject().value(u"title"_s).toString());
    EXPECT_EQ(onAir, (QStringList{u"CCTV-1 新闻联播"_s, u"湖南卫视 天天向上"_s}));
}

// XMLTV's times are absolute and a listing file's local: the server writes them in the zone it is
// told (--tz), else its machine's, and says which.
struct ServerZoneCase {
    // Becomes the suffix of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    // Appended to the server's arguments. Left empty, it makes the server fall back to the
    // machine's zone.
    QStringList zoneOption;
    // Text expected in what the server writes to its error output.
    const char16_t* told;
    const char16_t* start; // 新闻联播's start as a reader in Asia/Shanghai sees it
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failing case would be shown as raw bytes.
void PrintTo(const ServerZoneCase& c, std::ostream* os) {
    *os << c.name;
}

class CliXmltvServerZone : public ::testing::TestWithParam<ServerZoneCase> {};

TEST_P(CliXmltvServerZone, WritesTheListingsInTheZoneItNames) {
    // The machine's zone must differ from the reader's Asia/Shanghai, or both cases would give the
    // same start time and the test could not tell them apart.
    qputenv("TZ", "UTC");
    ScheduleServerProcess server(
        QStringList{u"--xmltv"_s, fixturePath(u"xmltv/small-guide.xml"_s), u"--week"_s, u"2026-07-15"_s} +
            GetParam().zoneOption,
        1);
    ASSERT_FALSE(server.url().isEmpty()) << server.errorText().toStdString();
    EXPECT_TRUE(server.readErrors().contains(QString::fromUtf16(GetParam().told)));
    const CliRunner runner;
    const TempDataFolder data;
    const QStringList global = {u"--data-dir"_s,    data.path(), u"--tz"_s,
                                u"Asia/Shanghai"_s, u"--now"_s,  u"2026-07-13 20:30"_s};
    const CliRun update = runner.run(global + QStringList{u"update"_s, u"--url"_s, server.url()});
    ASSERT_EQ(update.exitCode, 0) << update.errText().toStdString();
    // Searching by title finds the programme without assuming a place for it in the listings,
    // which the server's zone shifts.
    const CliRun listings = runner.run(global + QStringList{u"--json"_s, u"search"_s, u"新闻联播"_s});
    // Stops before the first row is looked at, so an empty result is reported with the program's
    // error text and not as a mismatch with an empty string.
    ASSERT_FALSE(listings.json().array().isEmpty()) << listings.errText().toStdString();
    EXPECT_EQ(listings.json().array().at(0).toObject().value(u"startIso"_s).toString(),
              QString::fromUtf16(GetParam().start));
}

// The programme starts at 19:00 in Shanghai, which is 11:00 UTC. A server in UTC writes 11:00, and
// the reader, taking listing times as Shanghai's, shows 11:00+08:00, eight hours early. Told --tz
// Asia/Shanghai, the server writes 19:00 and the reader shows the true start. The first row pins
// that consequence of differing zones.
INSTANTIATE_TEST_SUITE_P(
    Table, CliXmltvServerZone,
    ::testing::Values(ServerZoneCase{"MachineZone", {}, u"written in the zone UTC", u"2026-07-13T11:00:00+08:00"},
                      ServerZoneCase{"GivenZone",
                                     {u"--tz"_s, u"Asia/Shanghai"_s},
                                     u"written in the zone Asia/Shanghai",
                                     u"2026-07-13T19:00:00+08:00"}),
    [](const auto& info) { return std::string(info.param.name); });

// Here the program itself converts the guide, where the tests above have the server do it. A
// successful import comes first, then one from an address where nothing listens, in the same data
// folder.
TEST(CliXmltvServer, ImportFetchesAGuideFromAnAddress) {
    // The server hands out the guide's bytes as they are.
    const ScheduleServerProcess server({u"--archive"_s, fixturePath(u"xmltv/small-guide.xml"_s)}, 1);
    ASSERT_FALSE(server.url().isEmpty()) << server.errorText().toStdString();
    const CliRunner runner;
    const TempDataFolder data;
    const QString map = data.write(u"map.ini"_s, "");
    const QStringList global = {u"--data-dir"_s,    data.path(), u"--tz"_s,
                                u"Asia/Shanghai"_s, u"--now"_s,  u"2026-07-13 20:30"_s};
    const CliRun run =
        runner.run(global + QStringList{u"--json"_s, u"import"_s, server.url(), u"--map"_s, map, u"--proxy"_s, u""_s});
    ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
    // The guide's programmes fall into two weeks, those of 2026-7-6 and 2026-7-13, and import
    // installs both although --now lies in the second.
    EXPECT_EQ(run.json().object().value(u"weeks"_s).toArray().size(), 2);
    // The download is gone again; the week is there.
    EXPECT_EQ(QDir(data.filePath(u"tmp"_s)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList());
    EXPECT_TRUE(QFile::exists(data.filePath(u"programs/2026-7-13/01.txt"_s)));

    const CliRun closed = runner.run(
        global + QStringList{u"import"_s, ScheduleServerProcess::closedUrl(), u"--map"_s, map, u"--proxy"_s, u""_s});
    EXPECT_EQ(closed.exitCode, 1);
    EXPECT_TRUE(closed.errText().contains(u"cannot download"_s)) << closed.errText().toStdString();
}

// What a download of a guide finds in tmp/: another import's file in the middle of its download
// is neither removed nor read, and a link in tmp/'s place is replaced by a private folder rather
// than followed.
struct GuideDownloadCase {
    const char* name;
    // Chooses where the other import's file lies: directly in tmp/, or in an outside folder that
    // tmp/ links to.
    bool tmpIsALink;
};

void PrintTo(const GuideDownloadCase& c, std::ostream* os) {
    *os << c.name;
}

class CliGuideDownload : public ::testing::TestWithParam<GuideDownloadCase> {};

TEST_P(CliGuideDownload, TouchesNoOtherFileInTheTemporaryFolder) {
    const ScheduleServerProcess server({u"--archive"_s, fixturePath(u"xmltv/small-guide.xml"_s)}, 1);
    ASSERT_FALSE(server.url().isEmpty()) << server.errorText().toStdString();
    const CliRunner runner;
    const TempDataFolder data;
    // Stands for a folder outside the data folder. It is the link's target in one case and must
    // stay empty in the other.
    const TempDataFolder elsewhere;
    const QString map = data.write(u"map.ini"_s, "");
    // The fixed name all imports shared, holding another run's half-downloaded guide.
    const QByteArray others = "<tv><channel id=\"half";
    QString othersFile;
    if (GetParam().tmpIsALink) {
        othersFile = elsewhere.write(u"xmltv-guide"_s, others);
        // If the link could not be made, tmp/ would be missing and the run would pass without
        // testing anything about links, so this must stop the test.
        ASSERT_TRUE(QFile::link(elsewhere.path(), data.filePath(u"tmp"_s)));
    } else {
        othersFile = data.write(u"tmp/xmltv-guide"_s, others);
    }
    const CliRun run = runner.run({u"--data-dir"_s, data.path(), u"--tz"_s, u"Asia/Shanghai"_s, u"import"_s,
                                   server.url(), u"--map"_s, map, u"--proxy"_s, u""_s});
    ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
    EXPECT_TRUE(QFile::exists(data.filePath(u"programs/2026-7-13/01.txt"_s)));
    // The bytes are compared, not just the file's existence: a download written over the shared
    // name would leave a file there with other contents.
    EXPECT_EQ(qarlin::test::readFile(othersFile), others);
    const QFileInfo temporary(data.filePath(u"tmp"_s));
    // isDir() follows links and is true for a link to a folder, so isSymLink() is needed to show
    // that tmp/ is now a real folder.
    EXPECT_TRUE(temporary.isDir() && !temporary.isSymLink());
    // With a link, tmp/ was replaced and must end up empty. Without one, the other run's file is
    // still there and this run's download is not.
    EXPECT_EQ(QDir(temporary.filePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              GetParam().tmpIsALink ? QStringList() : QStringList{u"xmltv-guide"_s});
    // Shows that nothing was written or removed through the link: the target holds exactly the
    // file put there before the run.
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              GetParam().tmpIsALink ? QStringList{u"xmltv-guide"_s} : QStringList());
}

INSTANTIATE_TEST_SUITE_P(Table, CliGuideDownload,
                         ::testing::Values(GuideDownloadCase{"AnotherRunsFile", false},
                                           GuideDownloadCase{"TemporaryFolderIsALink", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The start time "bad" cannot be parsed. The server must then offer no address at all, instead of
// serving a week without that programme, and must quote the offending value in its error.
TEST(CliXmltvServer, AGuideThatCannotBeReadServesNothing) {
    const TempDataFolder data;
    const QString broken = data.write(u"broken.xml"_s, "<tv><programme start=\"bad\" channel=\"1\"/></tv>");
    const ScheduleServerProcess server({u"--xmltv"_s, broken}, 1);
    EXPECT_TRUE(server.url().isEmpty());
    EXPECT_TRUE(server.errorText().contains(u"bad"_s)) << server.errorText().toStdString();
}

// ---------------------------------------------------------------------------------------------
// import URL: a guide sent without a length (chunked, or ended by the closed connection) is taken
// within the cap; a failed download tells what each attempt met, as update does.

class CliImportFromAddress : public ::testing::Test {
protected:
    // Leaving out the proxy passes an empty --proxy value, for which the failure table below
    // expects a direct attempt and no other.
    CliRun import(const QString& url, const QString& proxy = QString()) const {
        return runner.run({u"--data-dir"_s, data.path(), u"--tz"_s, u"Asia/Shanghai"_s, u"--now"_s,
                           u"2026-07-13 20:30"_s, u"--json"_s, u"import"_s, url, u"--map"_s, map, u"--proxy"_s, proxy});
    }
    // No download is left in tmp/, whatever it was called.
    QStringList leftInTmp() const { return QDir(data.filePath(u"tmp"_s)).entryList(QDir::Files | QDir::Hidden); }

    const CliRunner runner;
    const TempDataFolder data;
    // Initialised from `data`, so it must stay declared after it: members are built in the order
    // of declaration.
    const QString map = data.write(u"map.ini"_s, "");
};

struct UnannouncedGuide {
    const char* name;
    // True sends the body in chunks, where a final chunk marks the end. False sends it plain, and
    // only the closing connection tells the reader that the guide is complete.
    bool chunked;
};

void PrintTo(const UnannouncedGuide& c, std::ostream* os) {
    *os << c.name;
}

// The shared fixture already derives from ::testing::Test, so the parameter comes from
// WithParamInterface. TestWithParam would bring in a second Test base.
class CliImportUnannounced : public CliImportFromAddress, public ::testing::WithParamInterface<UnannouncedGuide> {};

TEST_P(CliImportUnannounced, GuidesWithoutALengthAreImported) {
    HttpReply reply;
    reply.body = qarlin::test::readFile(fixturePath(u"xmltv/small-guide.xml"_s));
    reply.sendLength = false;
    reply.chunked = GetParam().chunked;
    const LoopbackHttpServer server(reply, 1);
    const CliRun run = import(server.url(u"/guide.xml"_s));
    ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
    // The weeks are expected in order of date. Sorted as text, "2026-7-13" would come before
    // "2026-7-6".
    EXPECT_EQ(run.json().object().value(u"weeks"_s).toArray(), (QJsonArray{u"2026-7-6"_s, u"2026-7-13"_s}));
    EXPECT_TRUE(QFile::exists(data.filePath(u"programs/2026-7-13/01.txt"_s)));
    EXPECT_EQ(leftInTmp(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Table, CliImportUnannounced,
                         ::testing::Values(UnannouncedGuide{"chunked", true},
                                           UnannouncedGuide{"ended_by_the_closed_connection", false}),
                         [](const ::testing::TestParamInfo<UnannouncedGuide>& info) { return info.param.name; });

struct ImportFailure {
    const char* name;
    std::optional<QByteArray> status; // the guide's server answers this; none: nothing listens
    std::optional<QByteArray> proxy;  // a proxy that answers this; "": one that refuses connections
    // After "cannot download the guide from URL.", in this order; "{url}" and "{proxy}" stand for
    // the guide's and the proxy's addresses.
    std::vector<const char16_t*> told;
    // The default of -1 is handed to the reply as it is, for the cases that are not about length.
    std::int64_t announced = -1; // >= 0: the guide's server announces this length
};

void PrintTo(const ImportFailure& c, std::ostream* os) {
    *os << c.name;
}

class CliImportFails : public CliImportFromAddress, public ::testing::WithParamInterface<ImportFailure> {};

// Each case sets up an origin and a proxy that answer, refuse or are absent, then checks the
// report in three places: the error text, the JSON error and the data folder, which must be left
// without a download or an installed week.
TEST_P(CliImportFails, TellWhatEachAttemptMet) {
    const ImportFailure& c = GetParam();
    // The status is repeated in the body, so a case can check that the start of the answer is
    // quoted: "404 Not Found" gives "<html>404 Not Found</html>".
    const auto replyOf = [](const QByteArray& status) {
        HttpReply reply;
        reply.status = status;
        reply.body = "<html>" + status + "</html>";
        return reply;
    };
    // Optional, so that no server runs when the case wants none, and declared at this level so
    // that one that was started outlives the import below.
    std::optional<LoopbackHttpServer> origin;
    if (c.status) {
        HttpReply reply = replyOf(*c.status);
        // The body stays a few bytes long even when 2 GiB are announced, so the refusal has to
        // come from the announced length alone.
        reply.announcedLength = c.announced;
        origin.emplace(reply);
    }
    std::optional<LoopbackHttpServer> proxyServer;
    // An absent proxy and an empty one differ: absent means none is passed, while empty means one
    // is passed but nothing is started to answer for it.
    if (c.proxy && !c.proxy->isEmpty())
        proxyServer.emplace(replyOf(*c.proxy));
    const QString url = origin ? origin->url(u"/guide.xml.gz"_s) : ScheduleServerProcess::closedUrl();
    // A proxy is given as host and port, so authority() strips the scheme and path from the closed
    // address.
    const QString proxy = !c.proxy                  ? QString()
                          : proxyServer.has_value() ? proxyServer->address()
                                                    : QUrl(ScheduleServerProcess::closedUrl()).authority();
    const CliRun run = import(url, proxy);
    // Checked before the exit code, which says nothing about a run that did not end.
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1);
    const QString headline = u"qarlin-cli: cannot download the guide from "_s + url + u".\n"_s;
    const QString err = run.errText();
    // The headline must open the error text, and its position is where the ordered search below
    // begins.
    qsizetype at = err.indexOf(headline);
    EXPECT_EQ(at, 0) << err.toStdString();
    for (const char16_t* told : c.told) {
        const QString text = QString::fromUtf16(told).replace(u"{url}"_s, url).replace(u"{proxy}"_s, proxy);
        const qsizetype next = err.indexOf(text, at);
        // Each text must start after the start of the one before it. That lets "No answer came
        // back: " appear twice in a case: the second is sought from "Tried {url} directly."
        // onwards. A missing text gives -1 and fails, while `at` stays put so the remaining texts
        // are still checked.
        EXPECT_GT(next, at) << "missing or out of order: " << text.toStdString() << "\n" << err.toStdString();
        at = std::max(at, next);
    }
    // The JSON error is the headline without its prefix and line end. "qarlin-cli: " is 12
    // characters, hence mid(12), and the line end is added back for the comparison.
    EXPECT_EQ(run.json().object().value(u"error"_s).toString() + u'\n', headline.mid(12));
    EXPECT_EQ(leftInTmp(), QStringList());
    EXPECT_FALSE(QFile::exists(data.filePath(u"programs"_s)));
}

// Where a proxy is given, it is tried first and the direct attempt follows, whether the proxy
// refused the connection or answered 502. Both attempts must be told. In the last row the shift is
// done in 64 bits because 2 << 30 is 2147483648, one more than a 32-bit int can hold.
INSTANTIATE_TEST_SUITE_P(
    Table, CliImportFails,
    ::testing::Values(
        ImportFailure{"not_found",
                      QByteArray("404 Not Found"),
                      std::nullopt,
                      {u"Tried {url} directly.", u"The answer was HTTP 404 Not Found instead of the guide.",
                       u"The answer begins: <html>404 Not Found</html>"}},
        ImportFailure{
            "nothing_listening", std::nullopt, std::nullopt, {u"Tried {url} directly.", u"No answer came back: "}},
        ImportFailure{"refusing_proxy_then_nothing_listening",
                      std::nullopt,
                      QByteArray(),
                      {u"Tried {url} through the proxy {proxy}.", u"No answer came back: ", u"Tried {url} directly.",
                       u"No answer came back: "}},
        ImportFailure{"proxy_error_then_server_error",
                      QByteArray("500 Internal Server Error"),
                      QByteArray("502 Bad Gateway"),
                      {u"Tried {url} through the proxy {proxy}.",
                       u"The answer was HTTP 502 Bad Gateway instead of the guide.", u"Tried {url} directly.",
                       u"The answer was HTTP 500 Internal Server Error instead of the guide."}},
        // More than the 1 GiB a guide may have is refused before a byte is stored.
        ImportFailure{"over_the_cap",
                      QByteArray("200 OK"),
                      std::nullopt,
                      {u"Tried {url} directly.",
                       u"The server answered HTTP 200 announcing 2147483648 bytes, more than the 1073741824 bytes a "
                       u"guide may have."},
                      std::int64_t{2} << 30}),
    [](const ::testing::TestParamInfo<ImportFailure>& info) { return std::string(info.param.name); });

} // namespace
