// update against qarlin-schedule-server on loopback: a served sample week is installed and loaded;
// a failing server ends with status 1, the failure text and what each attempt met.
#include "CliRunner.h"
#include "LoopbackHttpServer.h"
#include "ScheduleServerProcess.h"
#include "support/ClosedPort.h"

#include "SampleWeekWriter.h"
#include "core/platform/InstanceLock.h"
#include "support/CraftedZip.h"
#include "support/DeepTree.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QUrl>

#include <algorithm>
#include <csignal>
#include <functional>
#include <vector>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>

using namespace Qt::StringLiterals;
using qarlin::test::CliRun;
using qarlin::test::CliRunner;
using qarlin::test::ClosedPort;
using qarlin::test::CraftedMember;
using qarlin::test::craftedMember;
using qarlin::test::craftZip;
using qarlin::test::numberedMembers;
using qarlin::test::rawDeflate;
using qarlin::test::ScheduleServerProcess;
using qarlin::test::TempDataFolder;
using qarlin::tools::SampleWeekWriter;

namespace {

// Compared as a whole line where output is split into lines, and as the start of a longer text
// where the attempt report must follow directly, so a change of wording in the program has to be
// made here too.
const QString failureText = u"更新节目失败，请检查网络连接是否正确并重试！"_s;

// GoogleTest builds a new fixture for each test, so each one starts with its own data folder and a
// week installed by one test is not seen by the next.
class CliUpdate : public ::testing::Test {
protected:
    // Options for the whole program come first and the subcommand's words follow. Callers that
    // want JSON put --json before the subcommand for the same reason.
    CliRun cli(const QStringList& arguments) const {
        // The clock is pinned to a Wednesday evening inside the week that starts on Monday
        // 2011-4-11. Expectations such as `current` being true, or Thursday still having bookable
        // programmes, depend on this date and zone.
        return runner.run(QStringList{u"--data-dir"_s, data.path(), u"--tz"_s, u"Asia/Shanghai"_s, u"--now"_s,
                                      u"2011-04-13 19:30"_s} +
                          arguments);
    }
    // With the empty proxy value the report is expected to say "Tried ... directly."; a case that
    // wants a proxy calls cli() itself.
    CliRun update(const QString& url) const { return cli({u"update"_s, u"--url"_s, url, u"--proxy"_s, QString()}); }
    // Week folders are named without leading zeros: 2011-4-11, not 2011-04-11.
    QString weekFolder() const { return data.filePath(u"programs/2011-4-11"_s); }

    TempDataFolder data;
    CliRunner runner;
};

TEST_F(CliUpdate, AServedWeekIsInstalledLoadedAndOnTheAir) {
    const ScheduleServerProcess server;
    // An empty address means the server did not come up. Stopping here shows the server's own
    // error instead of a misleading update failure.
    ASSERT_FALSE(server.url().isEmpty()) << server.errorText().toStdString();

    const CliRun run = update(server.url());
    ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
    EXPECT_TRUE(QFileInfo(weekFolder() + u"/01.txt"_s).isFile());
    // One file for each of the 93 entries that `now` reports further down; both numbers change
    // together if the sample week does.
    EXPECT_EQ(QDir(weekFolder()).entryList(QDir::Files).size(), 93);
    EXPECT_EQ(run.outLines().value(0), u"installed the week 2011-4-11"_s);
    // Plain status lines (stderr is no terminal here), the download's last percentage among them.
    const QStringList status = run.errText().trimmed().split(u'\n');
    // trimmed() drops the final newline, so last() below is the last message and not an empty
    // string. split() gives at least one element even for empty text, which keeps first() and
    // last() valid.
    EXPECT_EQ(status.first(), u"请稍候..."_s);
    EXPECT_TRUE(status.contains(u"正在获取节目信息(100%)..."_s)) << run.errText().toStdString();
    EXPECT_EQ(status.last(), u"正在载入节目信息，请稍候..."_s);
    EXPECT_FALSE(status.contains(failureText));

    // A separate run with no address given: its answer has to come from what the update left in
    // the data folder.
    const CliRun now = cli({u"--json"_s, u"now"_s});
    ASSERT_EQ(now.exitCode, 0);
    EXPECT_EQ(now.json().array().size(), 93);

    // The same week again: an update the user asks for installs it in place of the old one.
    const CliRun second = cli({u"--json"_s, u"update"_s, u"--url"_s, server.url(), u"--proxy"_s, QString()});
    ASSERT_EQ(second.exitCode, 0) << second.errText().toStdString();
    const QJsonObject result = second.json().object();
    EXPECT_EQ(result[u"installed"_s].toArray(), QJsonArray{u"2011-4-11"_s});
    // Still 93 after the second install, so the new week took the old one's place and was not
    // merged in beside it.
    EXPECT_EQ(QDir(weekFolder()).entryList(QDir::Files).size(), 93);
    EXPECT_EQ(result[u"week"_s], u"2011-4-11"_s);
    EXPECT_EQ(result[u"current"_s], true);
}

// One row of the failure table. Rows are filled by position, so a new field belongs at the end
// with a default, or each row has to be changed.
struct FailingCase {
    const char* name;
    QStringList faults;       // server options; {"closed"}: no server at all
    const char16_t* headline; // empty: the failure text
    // What the run tells after the headline, in this order; "{url}" is the archive's address,
    // "{proxy}" the refusing proxy's.
    std::vector<const char16_t*> told;
    bool viaProxy = false; // first through a proxy that refuses the connection
    int requests = 4;      // the server ends after answering this many
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FailingCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const FailingCase& c, std::ostream* os) {
    *os << c.name;
}

// CliUpdate already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class CliUpdateFails : public CliUpdate, public ::testing::WithParamInterface<FailingCase> {};

// Runs one table row: starts the server with the row's faults, updates once, then checks the exit
// status, the order of the messages on standard error and that the data folder gained no week.
TEST_P(CliUpdateFails, ExitOneNothingInstalledAndTheAttemptsTold) {
    const FailingCase& c = GetParam();
    const bool closed = c.faults == QStringList{u"closed"_s};
    // A "closed" row starts a plain server as well, but the update is sent to closedUrl() instead.
    // The marker word itself must not reach the server as an option.
    const ScheduleServerProcess server(closed ? QStringList() : c.faults, c.requests);
    ASSERT_FALSE(server.url().isEmpty()) << server.errorText().toStdString();
    const QString url = closed ? ScheduleServerProcess::closedUrl() : server.url();
    // authority() keeps host and port and drops scheme and path. The same string is passed to
    // --proxy and put in place of {proxy}, so the message has to quote it exactly.
    const QString proxy = c.viaProxy ? QUrl(ScheduleServerProcess::closedUrl()).authority() : QString();
    const CliRun run = cli({u"update"_s, u"--url"_s, url, u"--proxy"_s, proxy});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty()) << run.outText().toStdString();
    const QString err = run.errText();
    // u"" in a row stands for the usual failure text; the not_found_page row names another
    // headline, "no listings".
    const QString headline = QStringView(c.headline).isEmpty() ? failureText : QString::fromUtf16(c.headline);
    // Position of the last text found. Each search starts from it, which is how the order is
    // checked. In the refusing proxy row "No answer came back: " is wanted twice: the second
    // search starts at "Tried {url} directly.", so the first occurrence, which lies before that,
    // cannot satisfy it.
    qsizetype at = err.indexOf(headline);
    EXPECT_GE(at, 0) << err.toStdString();
    for (const char16_t* told : c.told) {
        const QString text = QString::fromUtf16(told).replace(u"{url}"_s, url).replace(u"{proxy}"_s, proxy);
        const qsizetype next = err.indexOf(text, at);
        EXPECT_GT(next, at) << "missing or out of order: " << text.toStdString() << "\n" << err.toStdString();
        // A missing text gives -1; max() keeps the old position then, so one missing line does not
        // send the later searches back to the start.
        at = std::max(at, next);
    }
    EXPECT_FALSE(err.contains(u"demo schedule server"_s)) << "only the built-in address is the demo server's";
    EXPECT_FALSE(QFileInfo::exists(weekFolder()));
    // QFileInfo gives size 0 for a file that does not exist, so this holds both when the download
    // was removed and when a small part remains. It matters most for the rows whose body has no
    // end.
    EXPECT_LT(QFileInfo(data.filePath(u"tmp/showtime.zip"_s)).size(), 1024 * 1024) << "tmp/ is not filled";
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliUpdateFails,
    ::testing::Values(
        FailingCase{"broken_off",
                    {u"--truncate-after"_s, u"40000"_s},
                    u"",
                    {u"Tried {url} directly.", u"The server answered HTTP 200, then broke off after 40000 of "}},
        FailingCase{
            "nothing_listening", {u"closed"_s}, u"", {u"Tried {url} directly.", u"No answer came back: ", u"onnect"}},
        FailingCase{"refusing_proxy_then_nothing_listening",
                    {u"closed"_s},
                    u"",
                    {u"Tried {url} through the proxy {proxy}.", u"No answer came back: ", u"Tried {url} directly.",
                     u"No answer came back: "},
                    true},
        // An answer that is no success is a failed download; its body is shown, not stored.
        FailingCase{"not_found_page",
                    {u"--not-found"_s},
                    u"",
                    {u"Tried {url} directly.", u"The answer was HTTP 404 Not Found instead of the schedule archive.",
                     u"The answer begins: <html><body><h1>404 Not Found</h1></body></html>\n"}},
        FailingCase{"no_length",
                    {u"--no-length"_s},
                    u"",
                    {u"The server answered HTTP 200 without announcing a length, so nothing was stored.",
                     u"The answer begins: PK"}},
        // More redirects than allowed: a failed download, not an empty one.
        FailingCase{"redirect_loop",
                    {u"--redirect-loop"_s},
                    u"",
                    {u"Tried {url} directly.", u"with a redirect that could not be followed"},
                    false,
                    20},
        // Lengths beyond what an archive may have, with a body without end.
        FailingCase{"four_gibibytes_announced",
                    {u"--announce-length"_s, u"4294967295"_s},
                    u"",
                    {u"The server answered HTTP 200 announcing 4294967295 bytes, more than a schedule archive may "
                     u"have."}},
        FailingCase{"just_over_64_mib_announced",
                    {u"--announce-length"_s, u"67108865"_s},
                    u"",
                    {u"announcing 67108865 bytes"}}),
    [](const ::testing::TestParamInfo<FailingCase>& info) { return std::string(info.param.name); });

// The built-in address is the demo server's: a failure there says how to point the setting
// elsewhere, and --quiet leaves only what went wrong. The built-in address is replaced by a loopback
// port this test holds without listening, so the run meets a refusal whatever serves on the machine.
TEST_F(CliUpdate, AFailureAtTheBuiltInAddressNamesTheDemoServerQuietly) {
    const ClosedPort refusing;
    ASSERT_NE(refusing.port(), 0);
    const QString builtIn = u"http://127.0.0.1:%1/download/showtime.zip"_s.arg(refusing.port());
    runner.setVariable(u"QARLIN_DEFAULT_SCHEDULE_ARCHIVE_URL"_s, builtIn);
    // The address as the default of the setting, and the same address given with --url.
    for (const QStringList& address : {QStringList(), QStringList{u"--url"_s, builtIn}}) {
        SCOPED_TRACE(address.join(u' ').toStdString());
        const CliRun run = cli(QStringList{u"update"_s, u"--quiet"_s, u"--proxy"_s, QString()} + address);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 1);
        const QStringList lines = run.errText().trimmed().split(u'\n');
        ASSERT_EQ(lines.size(), 4) << run.errText().toStdString();
        EXPECT_EQ(lines.first(), failureText) << "no progress before the failure";
        EXPECT_EQ(lines.value(1), u"Tried "_s + builtIn + u" directly."_s);
        EXPECT_TRUE(lines.value(2).startsWith(u"No answer came back: "_s)) << lines.value(2).toStdString();
        EXPECT_TRUE(lines.last().startsWith(builtIn + u" is the demo schedule server"_s)) << lines.last().toStdString();
        EXPECT_TRUE(lines.last().endsWith(u"run: qarlin-cli config set ScheduleArchiveUrl URL"_s))
            << lines.last().toStdString();
    }
}

TEST_F(CliUpdate, ReloadOnlyUsesWhatIsInstalled) {
    // The data folder is still empty here, so there is no week to load and the run must fail.
    const CliRun empty = cli({u"update"_s, u"--reload-only"_s});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_TRUE(empty.errText().contains(u"no listings"_s));

    // Written straight into the week's folder, so the successful reload below owes nothing to a
    // download.
    ASSERT_TRUE(SampleWeekWriter(QDate(2011, 4, 11)).writeAll(weekFolder()));
    const CliRun run = cli({u"--json"_s, u"update"_s, u"--reload-only"_s});
    ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
    EXPECT_EQ(run.json().object()[u"week"_s], u"2011-4-11"_s);
    // The status line for connecting to the server must be absent, as a reload has no reason to go
    // to the network.
    EXPECT_FALSE(run.errText().contains(u"正在连接服务器"_s));
}

// ---------------------------------------------------------------------------------------------
// Hostile archives, served as they are: over the budget, or with a member that does not extract
// whole. Nothing is installed (no week, no half-extracted folder) and the update fails.

QByteArray sampleListing(const char* firstLine) {
    // The smallest listing these tests use: the date line, a weekday heading, then time and title
    // parted by a tab. With "2011/4/11" in front it is 58 bytes in UTF-8.
    return QByteArray(firstLine) + "\n星期一\n19:00\t新闻联播\n19:30\t焦点访谈\n";
}

// Puts the member under showtime/, the folder that weekArchive's 01.txt is in as well.
CraftedMember member(const QByteArray& name, QByteArray data) {
    return craftedMember("showtime/" + name, std::move(data));
}

// showtime/01.txt with the week's date, then `more`.
QByteArray weekArchive(std::vector<CraftedMember> more) {
    // A sound 01.txt comes first, so the archive does carry a week's date and a refusal has to
    // come from the members in `more`.
    std::vector<CraftedMember> members{member("01.txt", sampleListing("2011/4/11"))};
    for (CraftedMember& m : more)
        members.push_back(std::move(m));
    // Putting 01.txt in front moves each member of `more` up by one. A member that shared the data
    // of index 0 must now point at index 1; a negative value means nothing is shared and stays as
    // it is.
    for (CraftedMember& m : members)
        if (m.sharesDataOf >= 0)
            ++m.sharesDataOf; // counted from the first of `more`
    return craftZip(members);
}

// Builds a sound 02.txt of 20 * 58 = 1160 bytes and lets the callback spoil it, so each case
// differs from a good member only in the fields it sets.
CraftedMember damaged(std::function<void(CraftedMember&)> damage) {
    CraftedMember m = member("02.txt", sampleListing("2011/4/11").repeated(20));
    damage(m);
    return m;
}

// The archive is a function, so the big ones are built when their case runs and not along with the
// table.
struct HostileArchiveCase {
    const char* name;
    std::function<QByteArray()> archive;
    bool weekInstalled = false; // a week of that date is installed before the update
};

void PrintTo(const HostileArchiveCase& c, std::ostream* os) {
    *os << c.name;
}

class CliHostileArchives : public CliUpdate, public ::testing::WithParamInterface<HostileArchiveCase> {};

// Serves a crafted archive whole and expects the update to refuse it after the download, leaving
// programs/ as it was and tmp/ empty.
TEST_P(CliHostileArchives, InstallNothingAndFail) {
    const HostileArchiveCase& c = GetParam();
    if (c.weekInstalled)
        data.write(u"programs/2011-4-11/01.txt"_s, sampleListing("2011/4/11"));
    // write() hands back the path of the file, which the server then gets as the archive to send.
    const QString archive = data.write(u"served/showtime.zip"_s, c.archive());
    const ScheduleServerProcess server({u"--archive"_s, archive});
    ASSERT_FALSE(server.url().isEmpty()) << server.errorText().toStdString();

    const CliRun run = update(server.url());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1) << run.outText().toStdString();
    // One unbroken text across the line ends: nothing may stand between headline, attempt and
    // verdict. It also proves that the archive arrived complete, so the failure lies in its
    // contents and not in the transfer.
    EXPECT_TRUE(run.errText().contains(failureText + u"\nTried "_s + server.url() +
                                       u" directly.\nThe download itself "
                                       u"worked: the server sent all "_s))
        << run.errText().toStdString();
    const QStringList weeks = c.weekInstalled ? QStringList{u"2011-4-11"_s} : QStringList();
    // Hidden is needed because extraction folders can start with a dot, which QDir leaves out
    // otherwise. A folder that does not exist gives an empty list, so programs/ need not have been
    // created.
    EXPECT_EQ(QDir(data.filePath(u"programs"_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              weeks)
        << "no week and no extraction left behind";
    if (c.weekInstalled) {
        // The served archive also holds a 02.txt; seeing 01.txt alone shows that nothing from it
        // was moved in.
        EXPECT_EQ(QDir(weekFolder()).entryList(QDir::Files), QStringList{u"01.txt"_s}) << "the week stays as it was";
    }
    // Neither the downloaded archive nor an extraction may stay in tmp/ after a refusal.
    EXPECT_EQ(QDir(data.filePath(u"tmp"_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

constexpr qsizetype mib = 1024 * 1024;

// weekArchive adds 01.txt to each list, so 1000 numbered members make 1001 and 999 make 1000. Keep
// that extra member in mind when changing a count that sits at the edge of a limit.
INSTANTIATE_TEST_SUITE_P(
    Table, CliHostileArchives,
    ::testing::Values(
        HostileArchiveCase{"a_thousand_and_one_members",
                           [] { return weekArchive(numberedMembers("showtime/", 1000, false)); }},
        // 1000 central entries that all point at one member's data.
        HostileArchiveCase{"members_sharing_their_data",
                           [] { return weekArchive(numberedMembers("showtime/", 999, true)); }},
        HostileArchiveCase{"more_than_64_mib_in_all",
                           [] {
                               // Each member is 30 MiB and two make 60, both under 64 MiB; only
                               // the third brings the sum to 90. So the sum over the members has
                               // to be limited, not just the size of each.
                               return weekArchive({member("02.txt", QByteArray(30 * mib, 'a')),
                                                   member("03.txt", QByteArray(30 * mib, 'b')),
                                                   member("04.txt", QByteArray(30 * mib, 'c'))});
                           }},
        HostileArchiveCase{"stored_method_claimed_for_deflated_data",
                           [] {
                               // Method 0 means stored, yet the bytes are a deflate stream.
                               // Copying them out as they are would give a file of compressed
                               // bytes instead of the listing.
                               return weekArchive({damaged([](CraftedMember& m) {
                                   m.method = 0;
                                   m.storedBytes = rawDeflate(m.data);
                               })});
                           }},
        HostileArchiveCase{"checksum_lie",
                           [] { return weekArchive({damaged([](CraftedMember& m) { m.declaredCrc = 0x12345678; })}); }},
        HostileArchiveCase{"size_lie",
                           [] {
                               return weekArchive({damaged([](CraftedMember& m) {
                                   // Declares 1260 bytes for a member that holds 1160, so the
                                   // extraction comes up short of what the header promised.
                                   m.declaredSize = static_cast<std::uint32_t>(m.data.size() + 100);
                               })});
                           }},
        HostileArchiveCase{"unknown_method",
                           [] {
                               return weekArchive({damaged([](CraftedMember& m) {
                                   m.method = 12;
                                   // The bytes are the plain listing, so this member is spoiled by
                                   // its method number and not by broken data.
                                   m.storedBytes = m.data;
                               })});
                           }},
        HostileArchiveCase{"damaged_over_an_installed_week",
                           [] { return weekArchive({damaged([](CraftedMember& m) { m.declaredCrc = 1; })}); }, true}),
    [](const ::testing::TestParamInfo<HostileArchiveCase>& info) { return std::string(info.param.name); });

// The week installed by the sample server, as it would be written here.
QByteArray servedListing(const QString& name) {
    // A scratch folder of its own keeps the reference copy away from the data folder under test.
    // The comparison relies on the writer giving the same bytes for the same date each time.
    const TempDataFolder scratch;
    SampleWeekWriter(QDate(2011, 4, 11)).writeAll(scratch.filePath(u"week"_s));
    return qarlin::test::readFile(scratch.filePath(u"week/"_s + name));
}

TEST_F(CliUpdate, AnUpdateReplacesAGarbledWeekAndTheBookingsSurvive) {
    ASSERT_TRUE(SampleWeekWriter(QDate(2011, 4, 11)).writeAll(weekFolder()));
    // Book the first bookable programme of CCTV-1 on Thursday.
    const CliRun rows = cli({u"--json"_s, u"listings"_s, u"CCTV-1"_s, u"--day"_s, u"4"_s});
    // Stays empty until the first bookable row and is not overwritten after that. Thursday lies
    // after the pinned Wednesday evening, so its programmes are still to come.
    QString time;
    for (const QJsonValue& row : rows.json().array())
        if (time.isEmpty() && row[u"bookable"_s].toBool())
            time = row[u"time"_s].toString();
    // Must stop here: an empty time would go to `book` as an argument and fail for an unrelated
    // reason.
    ASSERT_FALSE(time.isEmpty()) << rows.outText().toStdString();
    ASSERT_EQ(cli({u"book"_s, u"CCTV-1"_s, u"4"_s, time}).exitCode, 0);
    // What a damaged archive used to leave: a garbled file, a missing one, a stray one.
    data.write(u"programs/2011-4-11/02.txt"_s, "\x8b\x08garbage");
    // The three kinds of damage need different repairs: 02.txt must be overwritten, 03.txt added
    // and zz.txt removed. Copying new files over the old folder would do the first two but leave
    // zz.txt behind.
    QFile::remove(weekFolder() + u"/03.txt"_s);
    data.write(u"programs/2011-4-11/zz.txt"_s, "stray");

    const ScheduleServerProcess server;
    ASSERT_FALSE(server.url().isEmpty()) << server.errorText().toStdString();
    const CliRun run = update(server.url());
    ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
    EXPECT_EQ(run.outLines().value(0), u"installed the week 2011-4-11"_s) << run.outText().toStdString();
    const QStringList files = QDir(weekFolder()).entryList(QDir::Files);
    EXPECT_EQ(files.size(), 93);
    EXPECT_FALSE(files.contains(u"zz.txt"_s));
    // Compared byte for byte with a fresh sample, as the file count alone would not notice a
    // garbled 02.txt.
    EXPECT_EQ(qarlin::test::readFile(weekFolder() + u"/02.txt"_s), servedListing(u"02.txt"_s));
    EXPECT_EQ(qarlin::test::readFile(weekFolder() + u"/03.txt"_s), servedListing(u"03.txt"_s));
    EXPECT_EQ(QDir(data.filePath(u"programs"_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{u"2011-4-11"_s})
        << "the old week is gone, not set aside";

    const CliRun booked = cli({u"--json"_s, u"booked"_s});
    ASSERT_EQ(booked.exitCode, 0);
    EXPECT_TRUE(booked.outText().contains(time)) << booked.outText().toStdString();
    // Exactly one: the booking was neither lost with the old week nor entered a second time by
    // loading the new one.
    EXPECT_EQ(booked.json().object()[u"count"_s].toInt(), 1) << booked.outText().toStdString();
}

// ---------------------------------------------------------------------------------------------
// The extraction folder and the week's date: leftovers of cut-off runs are removed whatever their
// depth and never become part of a week; dates that no calendar has install nothing.

struct InstallFolderCase {
    const char* name;
    const char* firstLine; // of the served 01.txt; null: the sample week's own
    bool leftovers;        // trees deeper than PATH_MAX where extractions were and are made
    QStringList weeks;     // what programs/ holds afterwards
    int exitCode;
};

void PrintTo(const InstallFolderCase& c, std::ostream* os) {
    *os << c.name;
}

class CliInstallFolders : public CliUpdate, public ::testing::WithParamInterface<InstallFolderCase> {};

// Serves the sample week from a folder, with its date line changed or old extraction trees in the
// way, and checks which week folders exist afterwards and that each one is complete.
TEST_P(CliInstallFolders, HoldOnlyRealWeeks) {
    const InstallFolderCase& c = GetParam();
    const QString served = data.filePath(u"served"_s);
    ASSERT_TRUE(SampleWeekWriter(QDate(2011, 4, 11)).writeAll(served));
    if (c.firstLine != nullptr) {
        QByteArray first = qarlin::test::readFile(served + u"/01.txt"_s);
        // mid() starts at the newline itself, so only the text of the first line is exchanged and
        // the line break and the listings after it stay. The other 92 files are served unchanged.
        first = QByteArray(c.firstLine) + first.mid(first.indexOf('\n'));
        data.write(u"served/01.txt"_s, first);
    }
    // A level of the tree takes at least a one-letter name and a separator, so 3000 levels make a
    // path of 6000 bytes or more, beyond the 4096 of PATH_MAX on Linux. Removal by full path names
    // would fail on it.
    if (c.leftovers) {
        ASSERT_TRUE(qarlin::test::makeDeepTree(data.filePath(u"tmp/showtime"_s), 3000));
        ASSERT_TRUE(qarlin::test::makeDeepTree(data.filePath(u"programs/.showtime-AbC123"_s), 3000));
    }
    const ScheduleServerProcess server({u"--folder"_s, served});
    ASSERT_FALSE(server.url().isEmpty()) << server.errorText().toStdString();

    const CliRun run = update(server.url());
    ASSERT_TRUE(run.finished);
    // Checked apart from the folders because the two can differ: the 1970 row installs its week
    // and still ends with 1.
    EXPECT_EQ(run.exitCode, c.exitCode) << run.errText().toStdString();
    EXPECT_EQ(QDir(data.filePath(u"programs"_s)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              c.weeks);
    // A full 93 entries, hidden ones included, so no remains of a leftover tree were carried into
    // the week. Rows that expect no week skip this loop.
    for (const QString& week : c.weeks)
        EXPECT_EQ(QDir(data.filePath(u"programs/"_s + week))
                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                      .size(),
                  93)
            << week.toStdString();
    EXPECT_FALSE(qarlin::test::entryExists(data.filePath(u"tmp/showtime"_s)));
}

// Month 13 and day 40 are well-formed numbers that no calendar has, so parsing digits is not
// enough to reject them. 99999999999 does not fit a 32-bit integer, whose largest value is
// 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Table, CliInstallFolders,
    ::testing::Values(InstallFolderCase{"leftovers_deeper_than_path_max", nullptr, true, {u"2011-4-11"_s}, 0},
                      InstallFolderCase{"month_thirteen", "2011/13/11", false, {}, 1},
                      InstallFolderCase{"day_forty", "2011/4/40", false, {}, 1},
                      InstallFolderCase{"negative_year", "-2011/4/11", false, {}, 1},
                      InstallFolderCase{"overflowing_year", "99999999999/4/11", false, {}, 1},
                      // A real date long ago still installs (its listings are not this week's).
                      InstallFolderCase{"the_epoch", "1970/1/1", false, {u"1970-1-1"_s}, 1}),
    [](const ::testing::TestParamInfo<InstallFolderCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The writer lock is held while the store is written, not while the archive crawls in.

TEST_F(CliUpdate, BookingDuringASlowDownloadGoesThroughAtOnce) {
    ASSERT_TRUE(SampleWeekWriter(QDate(2011, 4, 11)).writeAll(weekFolder()));
    const ScheduleServerProcess server({u"--stall-after"_s, u"1000"_s});
    ASSERT_FALSE(server.url().isEmpty()) << server.errorText().toStdString();
    // Started without waiting, which is why the arguments of cli() are written out again: cli()
    // comes back only when its run is over, and here the update must still be going on. Keep them
    // the same as in cli().
    const std::unique_ptr<QProcess> updating =
        runner.start({u"--data-dir"_s, data.path(), u"--tz"_s, u"Asia/Shanghai"_s, u"--now"_s, u"2011-04-13 19:30"_s,
                      u"update"_s, u"--url"_s, server.url(), u"--proxy"_s, QString()});
    // The transfer has begun (its first percentage is out) and now stalls.
    QByteArray status;
    const QDeadlineTimer started(30000);
    // Ends on the awaited text, after 30 seconds or when the update has quit. The assertion after
    // the loop tells the first from the other two and prints what was received.
    while (!status.contains("正在获取节目信息(0%)...") && !started.hasExpired() &&
           updating->state() == QProcess::Running) {
        // The 200 ms limit lets the loop read standard error and look at the deadline again even
        // when no new output is signalled.
        updating->waitForReadyRead(200);
        // Collected as bytes over several reads, since a status line, or even one Chinese
        // character, may arrive in two pieces.
        status += updating->readAllStandardError();
    }
    ASSERT_TRUE(status.contains("正在获取节目信息(0%)...")) << status.constData();

    // Had it waited for the update's lock, the update would have ended first (its stall
    // time-out); it is still downloading, so the booking did not wait.
    const CliRun added = cli({u"rules"_s, u"add"_s, u"晚间"_s, u"--program"_s, u"新闻"_s});
    EXPECT_EQ(added.exitCode, 0) << added.errText().toStdString();
    EXPECT_EQ(updating->state(), QProcess::Running) << "the update is still downloading";
}

// While the desktop program holds the data folder the archive is downloaded, not installed, and
// that is all that is said: no network sentence, nothing of the archive's bytes.
TEST_F(CliUpdate, WhileTheDesktopProgramRunsTheDownloadIsNotInstalled) {
    qarlin::InstanceLock desktop(qarlin::InstanceLock::lockFilePath(data.path()));
    ASSERT_TRUE(desktop.tryLock());
    const ScheduleServerProcess server;
    ASSERT_FALSE(server.url().isEmpty()) << server.errorText().toStdString();
    const QString said = u"qarlin-cli: the schedule archive was downloaded but not installed: Qarlin (process "_s +
                         QString::number(QCoreApplication::applicationPid()) + u") holds the data folder "_s +
                         data.path() + u". Update from Qarlin (更新节目表), or close it and run the update again.\n"_s;
    const CliRun run = cli({u"update"_s, u"--quiet"_s, u"--url"_s, server.url(), u"--proxy"_s, QString()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errText(), said);
    EXPECT_TRUE(run.out.isEmpty()) << run.outText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(data.filePath(u"programs"_s)));

    const CliRun json = cli({u"--json"_s, u"update"_s, u"--url"_s, server.url(), u"--proxy"_s, QString()});
    EXPECT_EQ(json.exitCode, 1);
    EXPECT_EQ(json.json().object()[u"error"_s].toString() + u'\n', said.mid(QStringLiteral("qarlin-cli: ").size()));
    EXPECT_FALSE(json.errText().contains(failureText)) << json.errText().toStdString();
}

// An error status is a failed download also with a week installed: nothing is said to be loaded,
// the week stays as it was.
TEST_F(CliUpdate, AnErrorStatusFailsAndKeepsTheInstalledWeek) {
    ASSERT_TRUE(SampleWeekWriter(QDate(2011, 4, 11)).writeAll(weekFolder()));
    const QByteArray before = qarlin::test::readFile(weekFolder() + u"/01.txt"_s);
    const ScheduleServerProcess server({u"--not-found"_s});
    ASSERT_FALSE(server.url().isEmpty()) << server.errorText().toStdString();
    const CliRun run = update(server.url());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty()) << run.outText().toStdString();
    EXPECT_TRUE(run.errText().contains(failureText + u"\nTried "_s + server.url() +
                                       u" directly.\nThe answer was HTTP 404 Not Found instead of the schedule "
                                       u"archive.\n"_s))
        << run.errText().toStdString();
    const CliRun json = cli({u"--json"_s, u"update"_s, u"--url"_s, server.url(), u"--proxy"_s, QString()});
    EXPECT_EQ(json.exitCode, 1);
    EXPECT_FALSE(json.json().object().contains(u"installed"_s)) << json.outText().toStdString();
    EXPECT_EQ(json.json().object()[u"exit"_s].toInt(), 1);
    EXPECT_EQ(qarlin::test::readFile(weekFolder() + u"/01.txt"_s), before);
}

// Through the proxy an error answer is a failed attempt like any other: the direct route follows.
TEST_F(CliUpdate, AnErrorFromTheProxyIsFollowedByTheDirectRoute) {
    qarlin::test::HttpReply refusal;
    refusal.status = "502 Bad Gateway";
    refusal.body = "<html>bad gateway</html>";
    const qarlin::test::LoopbackHttpServer proxy(refusal);
    const ScheduleServerProcess server;
    ASSERT_FALSE(server.url().isEmpty()) << server.errorText().toStdString();
    const CliRun run = cli({u"update"_s, u"--url"_s, server.url(), u"--proxy"_s, proxy.address()});
    ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
    EXPECT_EQ(proxy.connections(), 1);
    EXPECT_EQ(run.outLines().value(0), u"installed the week 2011-4-11"_s);
}

// ---------------------------------------------------------------------------------------------
// Failures on this machine keep the failure sentence and add their cause: a folder that cannot
// be made, a full disk (here a file size limit) while downloading or installing, a libcurl that
// cannot be loaded.

struct LocalCauseCase {
    const char* name;
    std::function<QByteArray()> archive; // served as it is; null: the sample week
    std::function<void()> childSetup;    // runs in qarlin-cli's process before it starts
    bool readOnlyDataFolder = false;
    bool badLibcurl = false;
    // After the failure sentence, in this order; "{url}", "{data}" stand for the archive's
    // address and the data folder.
    std::vector<const char16_t*> told;
};

void PrintTo(const LocalCauseCase& c, std::ostream* os) {
    *os << c.name;
}

// Files are written as a full disk lets them: writes past `bytes` fail with EFBIG.
std::function<void()> fileSizeLimit(rlim_t bytes) {
    return [bytes] {
        const rlimit limit{bytes, bytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_IGN);
    };
}

// A root that honours permissions like any user: without the right to override them.
void withoutOverridingPermissions() {
    ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
    ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
}

class CliUpdateLocalCauses : public CliUpdate, public ::testing::WithParamInterface<LocalCauseCase> {};

TEST_P(CliUpdateLocalCauses, KeepTheSentenceAndAddTheCause) {
    const LocalCauseCase& c = GetParam();
    QStringList options;
    if (c.archive)
        options = {u"--archive"_s, data.write(u"served/showtime.zip"_s, c.archive())};
    const ScheduleServerProcess server(options);
    ASSERT_FALSE(server.url().isEmpty()) << server.errorText().toStdString();
    const QString folder = data.filePath(u"data"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    if (c.readOnlyDataFolder)
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (c.childSetup)
        runner.setChildSetup(c.childSetup);
    if (c.badLibcurl)
        runner.setVariable(u"LD_LIBRARY_PATH"_s,
                           QFileInfo(data.write(u"libs/libcurl.so.4"_s, "no shared object")).path());
    const CliRun run =
        runner.run({u"--data-dir"_s, folder, u"--tz"_s, u"Asia/Shanghai"_s, u"--now"_s, u"2011-04-13 19:30"_s,
                    u"update"_s, u"--quiet"_s, u"--url"_s, server.url(), u"--proxy"_s, QString()});
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1);
    const QString err = run.errText();
    qsizetype at = err.indexOf(failureText);
    EXPECT_GE(at, 0) << err.toStdString();
    for (const char16_t* told : c.told) {
        const QString text = QString::fromUtf16(told).replace(u"{url}"_s, server.url()).replace(u"{data}"_s, folder);
        const qsizetype next = err.indexOf(text, at);
        EXPECT_GT(next, at) << "missing or out of order: " << text.toStdString() << "\n" << err.toStdString();
        at = std::max(at, next);
    }
    EXPECT_FALSE(QFileInfo::exists(folder + u"/programs/2011-4-11"_s));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliUpdateLocalCauses,
    ::testing::Values(
        LocalCauseCase{"read_only_data_folder",
                       {},
                       withoutOverridingPermissions,
                       true,
                       false,
                       {u"Nothing was downloaded: cannot create the folder {data}/tmp: Permission denied."}},
        LocalCauseCase{"full_disk_while_downloading",
                       {},
                       fileSizeLimit(20000),
                       false,
                       false,
                       {u"Tried {url} directly.",
                        u"The server answered HTTP 200, but its body could not be stored in {data}/tmp/showtime.zip: "
                        u"File too large."}},
        // A small archive whose second member unpacks to 2 MiB.
        LocalCauseCase{"full_disk_while_installing",
                       [] { return weekArchive({member("02.txt", QByteArray(2 * 1024 * 1024, 'a'))}); },
                       fileSizeLimit(1024 * 1024),
                       false,
                       false,
                       {u"Tried {url} directly.", u"The download itself worked",
                        u"The archive was downloaded but not installed: 02.txt cannot be written into {data}/programs: "
                        u"File too large."}},
        LocalCauseCase{"libcurl_that_cannot_be_loaded",
                       {},
                       {},
                       false,
                       true,
                       {u"Nothing was downloaded: libcurl (libcurl.so.4) cannot be loaded or started."}}),
    [](const ::testing::TestParamInfo<LocalCauseCase>& info) { return std::string(info.param.name); });

} // namespace
