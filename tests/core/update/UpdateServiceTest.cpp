/*
 * Checks how a downloaded archive or guide becomes an installed week, first by handing crafted
 * files straight to the service and then by whole runs against a loopback server. Most cases build
 * their input in a temporary data folder, let the service work on it, and compare the folder
 * listings, file contents and recorded events that result. The fixture's store, clock and folder
 * are shared by the services a test creates, so those services meet in the same tmp and programs
 * folders. A replacement renameat2, switched by a global flag, lets the install cases also run as
 * on a file system that refuses its flags.
 */
#include "core/update/UpdateService.h"

#include "LoopbackHttpServer.h"
#include "core/schedule/ScheduleStore.h"
#include "support/CraftedZip.h"
#include "support/ManualClock.h"
#include "support/TempDataFolder.h"
#include "support/TextEncodings.h"
#include "support/UpdateReports.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

#include <dlfcn.h>

using namespace qarlin;
using namespace qarlin::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// While set, renameat2 fails with EINVAL, as on a file system without its flags; the service
// then falls back to lstat and rename.
std::atomic<bool> renameat2Refused{false};

// Holds the refusal for one scope. The destructor clears the flag even when a failed ASSERT leaves
// the test early, so later tests get the real call again.
class Renameat2Refusal final {
public:
    explicit Renameat2Refusal(bool refuse) { renameat2Refused.store(refuse); }
    ~Renameat2Refusal() { renameat2Refused.store(false); }
    Renameat2Refusal(const Renameat2Refusal&) = delete;
    Renameat2Refusal& operator=(const Renameat2Refusal&) = delete;
};

} // namespace

// Takes the place of the C library's renameat2 for this test program.
extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) noexcept {
    // Fails the way the system call does, with -1 and errno set, so the caller cannot tell this
    // from a real refusal.
    if (renameat2Refused.load()) {
        errno = EINVAL;
        return -1;
    }
    using Renameat2 = int (*)(int, const char*, int, const char*, unsigned int);
    // RTLD_NEXT skips this definition and finds the next one in the search order, which is the
    // library's; a plain lookup by name could come back here and recurse. The static keeps the
    // result, so the lookup is done once.
    static const auto real = reinterpret_cast<Renameat2>(::dlsym(RTLD_NEXT, "renameat2"));
    if (real == nullptr) {
        // A C library without the function is reported as a kernel without the call would be.
        errno = ENOSYS;
        return -1;
    }
    return real(fromFolder, from, toFolder, to, flags);
}

namespace {

// The week's date is the first line, so the caller decides which week folder the listing belongs
// to, or passes a malformed date to have it refused.
QByteArray weekListing(const char* firstLine) {
    return QByteArray(firstLine) + "\n星期一\n08:00 新闻联播\n09:30 今日说法\n";
}

// An entry for the folder itself, as archivers write them: no contents, stored without
// compression, with the Unix directory mode in the upper 16 bits of the attributes and the DOS
// directory bit in the lower ones.
CraftedMember folderEntry(QByteArray name) {
    CraftedMember m = craftedMember(std::move(name), QByteArray());
    m.method = 0;
    m.externalAttributes = (040755U << 16) | 0x10;
    return m;
}

// Lists folders as well as files, sorted by name, but not hidden entries. A folder that does not
// exist gives an empty list, just as an empty one does.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// Hidden entries too: extraction folders are hidden.
QStringList everythingIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The members depend on each other in the order they are declared: the store takes the folder and
// the clock, the service takes the store. Reordering them would hand out references to objects not
// yet constructed.
class UpdateServiceTest : public ::testing::Test {
protected:
    QString programs() const { return m_store.programsFolder(); }
    QString week(const QString& key) const { return programs() + u'/' + key; }
    // Without an argument the path ends in a slash; tests that mean the folder entry itself, such
    // as a link in its place, chop that slash off.
    QString temporary(const QString& relative = QString()) const { return m_data.path() + u"/tmp/"_s + relative; }

    // Writes the archive where the downloader would have left it and installs it.
    void install(const std::vector<CraftedMember>& members) {
        // The name matches the archive a download leaves in tmp, so the checks for leftovers look
        // at the same path in both kinds of test.
        const QString path = m_data.write(u"tmp/showtime.zip"_s, craftZip(members));
        m_service.installArchive(path);
    }

    TempDataFolder m_data;
    ManualClock m_clock{"Asia/Shanghai", u"2011-04-13 12:00"_s};
    ScheduleStore m_store{m_data.path(), m_clock};
    // Nothing is downloaded through this service; tests that need a transfer create their own with
    // the loopback server's address.
    UpdateService m_service{m_store, u"http://127.0.0.1:1/download/showtime.zip"_s};
};

// ---------------------------------------------------------------------------------------------

struct WeekDateCase {
    const char* label;
    QByteArray contents;
    bool ok;
    // The key expected in either case, since a refused date still writes one.
    const char16_t* key;
};

// Keeps failure messages to the case's name; otherwise the test library would print the raw bytes
// of the struct.
void PrintTo(const WeekDateCase& c, std::ostream* os) {
    *os << c.label;
}

// The byte order mark is asked for explicitly, since it is what tells a reader that the file is
// UTF-16.
QByteArray utf16le(const QString& text) {
    QStringEncoder encoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    return encoder(text);
}

class WeekDates : public ::testing::TestWithParam<WeekDateCase> {};

TEST_P(WeekDates, ReadFromTheFirstLine) {
    const TempDataFolder data;
    const QString path = data.write(u"01.txt"_s, GetParam().contents);
    // A starting value that no row expects, so a reader that forgets to write the key fails the
    // comparison.
    QString key = u"untouched"_s;
    EXPECT_EQ(UpdateService::readWeekDate(path, key), GetParam().ok);
    EXPECT_EQ(key, QString::fromUtf16(GetParam().key));
}

// The rows fix how numbers are read: a year of 11 becomes 2011 and -5 becomes 1995, so 2000 is
// added to small ones, and numbers too large stop at 2147483647. The month 4294967297 is 2 to the
// 32nd plus 1, which would pass as January if it wrapped around. A date with a part missing leaves
// zeros in the key, as in 2011-4-0.
INSTANTIATE_TEST_SUITE_P(
    Table, WeekDates,
    ::testing::Values(WeekDateCase{"FullYear", weekListing("2011/4/11"), true, u"2011-4-11"},
                      WeekDateCase{"ShortYear", "11/4/11\r\n", true, u"2011-4-11"},
                      WeekDateCase{"NoLineEnd", "2011/12/26", true, u"2011-12-26"},
                      WeekDateCase{"SpacesAndSigns", "  +2011/ 4/ 11", true, u"2011-4-11"},
                      WeekDateCase{"WordsBetween", u"2011年/4月/11日 节目表"_s.toUtf8(), true, u"2011-4-11"},
                      WeekDateCase{"Epoch", "1970/1/1\n", true, u"1970-1-1"},
                      WeekDateCase{"LeapDay", "2012/2/29\n", true, u"2012-2-29"},
                      // Dates no calendar has are refused (the key is still written).
                      WeekDateCase{"MonthThirteen", "2011/13/1", false, u"2011-13-1"},
                      WeekDateCase{"DayForty", "2011/4/40", false, u"2011-4-40"},
                      WeekDateCase{"NoLeapDay", "2011/2/29", false, u"2011-2-29"},
                      WeekDateCase{"MonthZero", "2011/0/11", false, u"2011-0-11"},
                      WeekDateCase{"NegativeYear", "-5/4/11", false, u"1995-4-11"},
                      WeekDateCase{"NegativeDay", "2011/4/-11", false, u"2011-4--11"},
                      WeekDateCase{"OverflowingYear", "99999999999999999999/4/11", false, u"2147483647-4-11"},
                      WeekDateCase{"OverflowingMonth", "2011/4294967297/11", false, u"2011-2147483647-11"},
                      WeekDateCase{"Utf8Bom",
                                   "\xEF\xBB\xBF"
                                   "2011/4/18\n",
                                   true, u"2011-4-18"},
                      WeekDateCase{"Utf16Bom", utf16le(u"2011/4/25\r\n星期一\r\n"_s), true, u"2011-4-25"},
                      WeekDateCase{"Gb18030", gb18030(u"2011/5/2 五一特别节目\n"_s), true, u"2011-5-2"},
                      // Failures still write the key from whatever was read.
                      WeekDateCase{"Dashes", "2011-4-11\n", false, u"2011-0-0"},
                      WeekDateCase{"YearZero", "0/4/11\n", false, u"2000-0-0"},
                      WeekDateCase{"OneSlash", "2011/4\n", false, u"2011-4-0"},
                      WeekDateCase{"DateOnTheSecondLine", "\n2011/4/11\n", false, u"2000-0-0"},
                      WeekDateCase{"BeyondTheFirst511Characters", QByteArray(511, ' ') + "2011/4/11\n", false,
                                   u"2000-0-0"},
                      WeekDateCase{"Empty", QByteArray(), false, u"2000-0-0"}),
    [](const ::testing::TestParamInfo<WeekDateCase>& info) { return info.param.label; });

// Differs from the empty file in the table, which does overwrite the key with 2000-0-0: here
// nothing could be read at all.
TEST(UpdateService, WeekDateOfAMissingFileFailsWithoutAKey) {
    QString key = u"untouched"_s;
    EXPECT_FALSE(UpdateService::readWeekDate(u"/nonexistent/01.txt"_s, key));
    EXPECT_EQ(key, u"untouched"_s);
}

// ---------------------------------------------------------------------------------------------

TEST_F(UpdateServiceTest, InstallsMembersOfFoldersUnderTheirBareNames) {
    // Only members with a forward slash in their names are installed, under what follows the last
    // one, so other/deep/a.txt becomes a.txt. That can make two members share a name, which the
    // dup.txt pair covers.
    install({folderEntry("showtime/"), craftedMember("showtime/01.txt", weekListing("2011/4/11")),
             craftedMember("showtime/云南.txt", weekListing("2011/4/11")),
             craftedMember("readme.txt", "top level: skipped"),
             craftedMember("showtime\\backslash.txt", "no slash: skipped"), craftedMember("other/deep/a.txt", "a"),
             craftedMember("one/dup.txt", "first"), craftedMember("two/dup.txt", "second")});

    EXPECT_EQ(filesIn(week(u"2011-4-11"_s)), (QStringList{u"01.txt"_s, u"a.txt"_s, u"dup.txt"_s, u"云南.txt"_s}));
    EXPECT_EQ(readFile(week(u"2011-4-11/dup.txt"_s)), "second") << "a later member replaces an earlier one";
    EXPECT_EQ(readFile(week(u"2011-4-11/云南.txt"_s)), weekListing("2011/4/11"));
    EXPECT_FALSE(QFileInfo::exists(temporary(u"showtime.zip"_s))) << "the archive is deleted";
    EXPECT_FALSE(QFileInfo::exists(temporary(u"showtime"_s))) << "the extraction folder became the week";
}

TEST(UpdateService, MemberTimesAreReadInTheStoreClocksZone) {
    // A zone other than the machine's, so that reading the DOS time in the machine's zone shows.
    const char* zone = QTimeZone::systemTimeZoneId() == "America/New_York" ? "Asia/Shanghai" : "America/New_York";
    const TempDataFolder data;
    const ManualClock clock(zone, u"2011-04-13 12:00"_s);
    const ScheduleStore store(data.path(), clock);
    UpdateService service(store, u"http://127.0.0.1:1/download/showtime.zip"_s);
    const QString archive =
        data.write(u"tmp/showtime.zip"_s, craftZip({craftedMember("showtime/01.txt", "2011/4/11\n")}));
    // Asserted rather than expected, because the file time below means nothing if the week was not
    // installed.
    ASSERT_EQ(service.installArchive(archive), UpdateService::InstallOutcome::Installed);
    // The crafted members' DOS time is 2011-04-11 12:00.
    EXPECT_EQ(QFileInfo(store.programsFolder() + u"/2011-4-11/01.txt"_s).lastModified().toSecsSinceEpoch(),
              clock.localSecs(u"2011-04-11 12:00"_s));
}

TEST_F(UpdateServiceTest, HostileMemberNamesLandInTheWeekFolderOrNowhere) {
    // The last name has a slash after its backslash, so it counts as a member of a folder and is
    // kept as drive.txt. The two climbing names must leave no file anywhere, not even escape.txt
    // inside the week.
    install({craftedMember("showtime/01.txt", weekListing("2011/4/11")),
             craftedMember("showtime/../../../escape.txt", "x"), craftedMember("showtime/..", "x"),
             craftedMember("C:\\showtime/drive.txt", "y")});
    EXPECT_EQ(filesIn(week(u"2011-4-11"_s)), (QStringList{u"01.txt"_s, u"drive.txt"_s}));
    // Looks at the data folder itself, where a name climbing out of the extraction folder could
    // have put a file.
    EXPECT_EQ(filesIn(m_data.path()), (QStringList{u"programs"_s, u"tmp"_s}));
    EXPECT_EQ(filesIn(temporary()), QStringList());
}

struct ExistingWeek {
    const char* label;
    // Puts something at the week's path before the install; the archive is always for 2011-4-11,
    // so the two collide.
    std::function<void(const TempDataFolder&)> prepare;
    bool withoutRenameat2 = false; // as on a file system that offers no renameat2 flags
};

void PrintTo(const ExistingWeek& c, std::ostream* os) {
    *os << c.label;
}

class ExistingWeeks : public UpdateServiceTest, public ::testing::WithParamInterface<ExistingWeek> {};

// The default behaviour: whatever already has the week's name wins over the archive, and the
// archive is still used up.
TEST_P(ExistingWeeks, AreLeftUntouched) {
    GetParam().prepare(m_data);
    const Renameat2Refusal refusal(GetParam().withoutRenameat2);
    // Taken after the preparation and before the install. The listing is what matters where the
    // week is a folder, the bytes where it is a plain file, whose listing is empty.
    const QStringList before = filesIn(week(u"2011-4-11"_s));
    const QByteArray beforeBytes = readFile(week(u"2011-4-11"_s));
    install({craftedMember("showtime/01.txt", weekListing("2011/4/11")), craftedMember("showtime/02.txt", "new")});

    EXPECT_EQ(filesIn(week(u"2011-4-11"_s)), before);
    EXPECT_EQ(readFile(week(u"2011-4-11"_s)), beforeBytes);
    // Hidden entries are included here, because an abandoned extraction folder would not show in a
    // plain listing.
    EXPECT_EQ(everythingIn(programs()), QStringList{u"2011-4-11"_s}) << "the extraction is removed";
    EXPECT_FALSE(QFileInfo::exists(temporary(u"showtime.zip"_s)));
}

// The same starting points as above with replacement switched on. The new week must be taken
// whole, not merged: the old 01.txt gives way and 02.txt appears beside it.
TEST_P(ExistingWeeks, AreExchangedForACompleteArchiveWhenAsked) {
    GetParam().prepare(m_data);
    const Renameat2Refusal refusal(GetParam().withoutRenameat2);
    m_service.setReplaceInstalledWeek(true);
    install({craftedMember("showtime/01.txt", weekListing("2011/4/11")), craftedMember("showtime/02.txt", "new")});
    EXPECT_EQ(m_service.installedWeek(), u"2011-4-11"_s);
    EXPECT_EQ(filesIn(week(u"2011-4-11"_s)), (QStringList{u"01.txt"_s, u"02.txt"_s}));
    EXPECT_EQ(readFile(week(u"2011-4-11/02.txt"_s)), "new");
    EXPECT_EQ(everythingIn(programs()), QStringList{u"2011-4-11"_s}) << "the old week is removed";
}

// Three starting points, each run with and without renameat2, because the fallback has to reach
// the same result by separate steps.
INSTANTIATE_TEST_SUITE_P(
    Table, ExistingWeeks,
    ::testing::Values(
        ExistingWeek{"WithFiles", [](const TempDataFolder& d) { d.write(u"programs/2011-4-11/01.txt"_s, "old"); }},
        // rename() alone would replace an empty folder.
        ExistingWeek{"EmptyFolder", [](const TempDataFolder& d) { QDir(d.path()).mkpath(u"programs/2011-4-11"_s); }},
        ExistingWeek{"PlainFile", [](const TempDataFolder& d) { d.write(u"programs/2011-4-11"_s, "a file"); }},
        ExistingWeek{"WithFilesWithoutRenameat2",
                     [](const TempDataFolder& d) { d.write(u"programs/2011-4-11/01.txt"_s, "old"); }, true},
        ExistingWeek{"EmptyFolderWithoutRenameat2",
                     [](const TempDataFolder& d) { QDir(d.path()).mkpath(u"programs/2011-4-11"_s); }, true},
        ExistingWeek{"PlainFileWithoutRenameat2",
                     [](const TempDataFolder& d) { d.write(u"programs/2011-4-11"_s, "a file"); }, true}),
    [](const ::testing::TestParamInfo<ExistingWeek>& info) { return info.param.label; });

// The leftover 01.txt carries another date, 2011/4/4. Were it picked up instead of the archive's,
// the week would land under that date, which the last check would show.
TEST_F(UpdateServiceTest, LeftoverExtractionFolderNeverLeaksIntoANewWeek) {
    m_data.write(u"tmp/showtime/stale.txt"_s, "from an earlier run");
    m_data.write(u"tmp/showtime/01.txt"_s, weekListing("2011/4/4"));
    install({craftedMember("showtime/01.txt", weekListing("2011/4/11")), craftedMember("showtime/02.txt", "new")});
    EXPECT_EQ(filesIn(week(u"2011-4-11"_s)), (QStringList{u"01.txt"_s, u"02.txt"_s}));
    EXPECT_FALSE(QFileInfo::exists(week(u"2011-4-4"_s)));
}

// Clearing the leftover by following the link would delete keep.txt, and extracting through it
// would put 01.txt in the other folder. The two checks on elsewhere catch one mistake each.
TEST_F(UpdateServiceTest, LeftoverLinkInPlaceOfTheExtractionFolderIsRemovedNotFollowed) {
    m_data.write(u"elsewhere/keep.txt"_s, "keep");
    QDir(m_data.path()).mkpath(u"tmp"_s);
    ASSERT_TRUE(QFile::link(m_data.filePath(u"elsewhere"_s), temporary(u"showtime"_s)));
    install({craftedMember("showtime/01.txt", weekListing("2011/4/11"))});
    EXPECT_EQ(readFile(m_data.filePath(u"elsewhere/keep.txt"_s)), "keep");
    EXPECT_EQ(filesIn(m_data.filePath(u"elsewhere"_s)), QStringList{u"keep.txt"_s});
    EXPECT_EQ(filesIn(week(u"2011-4-11"_s)), QStringList{u"01.txt"_s});
}

struct NotInstalled {
    const char* label;
    QByteArray archive;
    // True for files that do not open as an archive. One that opens but yields no usable week is
    // deleted.
    bool archiveStays;
};

void PrintTo(const NotInstalled& c, std::ostream* os) {
    *os << c.label;
}

class NotInstalledArchives : public UpdateServiceTest, public ::testing::WithParamInterface<NotInstalled> {};

// Each archive fails at a different point, but the store must look the same afterwards. An empty
// listing also holds when the programs folder was never created.
TEST_P(NotInstalledArchives, LeaveTheStoreUnchanged) {
    const QString path = m_data.write(u"tmp/showtime.zip"_s, GetParam().archive);
    m_service.installArchive(path);
    EXPECT_EQ(everythingIn(programs()), QStringList()) << "no week, and no extraction left behind";
    EXPECT_EQ(QFileInfo::exists(path), GetParam().archiveStays);
    EXPECT_FALSE(QFileInfo::exists(temporary(u"showtime"_s)));
}

// The date file counts only inside a folder: 01.txt at the top level is skipped like other
// top-level members, so that archive has no date at all.
INSTANTIATE_TEST_SUITE_P(
    Table, NotInstalledArchives,
    ::testing::Values(
        NotInstalled{"NotAZip", "<html>404</html>", true}, NotInstalled{"EmptyDownload", QByteArray(), true},
        NotInstalled{"NoDateFile", craftZip({craftedMember("showtime/02.txt", "x")}), false},
        NotInstalled{"DateFileAtTopLevelOnly", craftZip({craftedMember("01.txt", weekListing("2011/4/11"))}), false},
        NotInstalled{"BadDate", craftZip({craftedMember("showtime/01.txt", weekListing("2011-4-11"))}), false}),
    [](const ::testing::TestParamInfo<NotInstalled>& info) { return info.param.label; });

// The install guard brackets every write into the store, and a refusing guard installs nothing.
struct GuardCase {
    const char* label;
    QByteArray archive;
    // What the begin callback answers; false means the guard refuses.
    bool grant;
    UpdateService::InstallOutcome outcome;
    QStringList calls; // "begin", "end", and "write" when the store was written while held
};

void PrintTo(const GuardCase& c, std::ostream* os) {
    *os << c.label;
}

class InstallGuards : public UpdateServiceTest, public ::testing::WithParamInterface<GuardCase> {};

// The callbacks append to one list, so its order shows whether the writing happened between them.
TEST_P(InstallGuards, BracketTheWritesOrRefuseThem) {
    const GuardCase& c = GetParam();
    QStringList calls;
    m_service.setInstallGuard(
        [&] {
            calls << u"begin"_s;
            return c.grant;
        },
        [&] {
            // Asked at the end of the bracket, while the guard is still held: the store starts out
            // empty, so anything in it by now was written after begin.
            if (!everythingIn(programs()).isEmpty())
                calls << u"write"_s;
            calls << u"end"_s;
        });
    const QString path = m_data.write(u"tmp/showtime.zip"_s, c.archive);
    EXPECT_EQ(m_service.installArchive(path), c.outcome);
    EXPECT_EQ(calls, c.calls);
    // A refusal comes before the first write, so not even the programs folder may have been made.
    if (!c.grant) {
        EXPECT_FALSE(QFileInfo::exists(programs()));
    }
}

// A refused guard gets no end call, since it was never held. The outcomes differ too: a refusal
// counts as Failed, an unusable file as NotInstalled.
INSTANTIATE_TEST_SUITE_P(
    Table, InstallGuards,
    ::testing::Values(GuardCase{"Granted",
                                craftZip({craftedMember("showtime/01.txt", weekListing("2011/4/11"))}),
                                true,
                                UpdateService::InstallOutcome::Installed,
                                {u"begin"_s, u"write"_s, u"end"_s}},
                      GuardCase{"Refused",
                                craftZip({craftedMember("showtime/01.txt", weekListing("2011/4/11"))}),
                                false,
                                UpdateService::InstallOutcome::Failed,
                                {u"begin"_s}},
                      // Nothing to install, nothing written: the guard is not asked.
                      GuardCase{"NotAnArchive", "<html>", true, UpdateService::InstallOutcome::NotInstalled, {}}),
    [](const ::testing::TestParamInfo<GuardCase>& info) { return info.param.label; });

// ---------------------------------------------------------------------------------------------
// Reports from the downloader, turned into signals.

TEST_F(UpdateServiceTest, DownloadReportsBecomeStatusTextsAndStageEnds) {
    // Created before the first report, because it can only record signals sent after it is
    // connected.
    UpdateReports reports(m_service);
    struct Step {
        DownloadEventKind kind;
        std::uint64_t received;
        std::uint64_t total;
        bool failed;
        QStringList events;
    };
    // Percentages are rounded down, so 99999 of 100000 is still 99%. More bytes than the total
    // give no event, while reaching the total ends the stage with success. With the failed flag
    // set the stage ends at once, whatever the numbers are.
    const Step steps[] = {
        {StatusEvent, 0, 0, false, {u"status:正在连接服务器..."_s}},
        {ProgressEvent, 0, 100000, false, {u"status:正在获取节目信息(0%)..."_s}},
        {ProgressEvent, 99999, 100000, false, {u"status:正在获取节目信息(99%)..."_s}},
        {ProgressEvent, 100001, 100000, false, {}},
        {ProgressEvent, 100000, 100000, false, {u"status:正在获取节目信息(100%)..."_s, u"download:1"_s}},
        {ProgressEvent, 0, 0, false, {u"download:1"_s}}, // no percentage of nothing
        {ProgressEvent, 500, 1000, true, {u"download:0"_s}},
        {ProgressEvent, 0, 0, true, {u"download:0"_s}},
    };
    // Marks how many events earlier steps produced, so each step is compared with its own events
    // alone. A step that should stay silent is checked as strictly as the others.
    qsizetype seen = 0;
    for (const Step& step : steps) {
        m_service.onDownloadReport(step.kind, step.received, step.total, step.failed,
                                   step.kind == StatusEvent ? QStringView(u"正在连接服务器...") : QStringView());
        EXPECT_EQ(reports.events().mid(seen), step.events) << step.received << "/" << step.total;
        seen = reports.events().size();
    }
}

// ---------------------------------------------------------------------------------------------
// Whole runs against a loopback server.

QByteArray weekArchive(const char* firstLine) {
    std::vector<CraftedMember> members{folderEntry("showtime/"),
                                       craftedMember("showtime/01.txt", weekListing(firstLine))};
    // Together with 01.txt this makes 40 files, the number the download tests count. The names are
    // not padded, so none of them meets 01.txt.
    for (int i = 2; i <= 40; ++i)
        members.push_back(craftedMember("showtime/" + QByteArray::number(i) + ".txt", QByteArray(2000, 'a' + i % 26)));
    return craftZip(members);
}

TEST_F(UpdateServiceTest, DownloadsAndInstallsAWeekThenReloads) {
    HttpReply reply;
    reply.body = weekArchive("2011/4/11");
    // Declared before the service and so destroyed after it; the server is still there for as long
    // as the service might talk to it.
    const LoopbackHttpServer server(reply);
    UpdateService service(m_store, server.url());
    UpdateReports reports(service);
    EXPECT_TRUE(service.isIdle());
    // Zero means the run has started; the result comes later as an event. Asserted, since waiting
    // for that event would otherwise only time out.
    ASSERT_EQ(service.startUpdate(), 0);
    ASSERT_TRUE(reports.waitFor(u"download:1"_s));

    const QStringList events = reports.events();
    // How many progress texts come in between depends on how the data arrives, so only the first
    // three and last two events are compared.
    ASSERT_GE(events.size(), 5);
    EXPECT_EQ(events.mid(0, 3), (QStringList{u"status:正在打开网络功能..."_s, u"status:正在连接服务器..."_s,
                                             u"status:正在获取节目信息(0%)..."_s}));
    EXPECT_EQ(events.mid(events.size() - 2), (QStringList{u"status:正在获取节目信息(100%)..."_s, u"download:1"_s}));
    EXPECT_EQ(filesIn(week(u"2011-4-11"_s)).size(), 40);
    EXPECT_EQ(QFileInfo(temporary()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), 0)
        << "the temporary folder is private";
    EXPECT_FALSE(QFileInfo::exists(temporary(u"showtime.zip"_s)));

    std::atomic<bool> reloaded{false};
    // The callback does the actual reloading and must have run by the time the end of the stage is
    // reported.
    EXPECT_TRUE(service.startReload([&] { reloaded = true; }));
    ASSERT_TRUE(reports.waitFor(u"reload:1"_s));
    EXPECT_TRUE(reloaded.load());
    EXPECT_FALSE(service.startReload([] {})) << "one reload per service";
}

// A downloaded week that replaces an installed one: when the download's end is signalled, the new week
// is in place and the old one is still there, hidden, so that removing it does not hold up the
// reload; once the service is done it is gone.
TEST_F(UpdateServiceTest, AReplacedWeekGoesAfterTheDownloadIsReported) {
    m_data.write(u"programs/2011-4-11/01.txt"_s, weekListing("2011/4/11"));
    // A file the new archive does not have. Its week would hold 41 files if the two were merged
    // instead of exchanged.
    m_data.write(u"programs/2011-4-11/old.txt"_s, "old");
    HttpReply reply;
    reply.body = weekArchive("2011/4/11");
    const LoopbackHttpServer server(reply);

    // Looked at on the download worker, as the signal leaves it: the worker removes the old week
    // right after.
    QStringList seen;
    // Becomes -1 when the download fails, which sets that apart from an installed week with no
    // files.
    qsizetype weekFiles = 0;
    {
        UpdateService service(m_store, server.url());
        // The direct connection is essential: queued to the test's thread, the look at the folder
        // would come after the worker had possibly removed the old week. The lambda writes plain
        // variables, which are read only after the inner scope has destroyed the service.
        QObject::connect(
            &service, &UpdateService::downloadDone, &service,
            [&](bool ok) {
                seen = everythingIn(programs());
                weekFiles = ok ? filesIn(week(u"2011-4-11"_s)).size() : -1;
            },
            Qt::DirectConnection);
        UpdateReports reports(service);
        service.setReplaceInstalledWeek(true);
        ASSERT_EQ(service.startUpdate(), 0);
        ASSERT_EQ(reports.waitForEnd(u"download"_s), 1);
    }
    EXPECT_EQ(weekFiles, 40);
    // Two entries in name order, the hidden old week first and the visible new one second. The
    // size is asserted because the next lines index into the list.
    ASSERT_EQ(seen.size(), 2) << seen.join(u' ').toStdString();
    EXPECT_EQ(seen[1], u"2011-4-11"_s);
    EXPECT_TRUE(seen[0].startsWith(QString::fromUtf16(UpdateService::extractionPrefix)));
    EXPECT_EQ(everythingIn(programs()), QStringList{u"2011-4-11"_s});
}

// tmp/ as a link to another folder: the link goes and a private folder takes its place, so the
// archive is neither written into that folder nor deleted from it.
TEST_F(UpdateServiceTest, ATemporaryFolderLinkIsReplacedAndItsTargetLeftAlone) {
    const TempDataFolder elsewhere;
    // Has the very name the download uses, so both overwriting it and deleting it through the link
    // would be noticed.
    elsewhere.write(u"showtime.zip"_s, "the user's own archive");
    // The slash is cut off because the link has to be created under the name tmp itself.
    ASSERT_TRUE(QFile::link(elsewhere.path(), temporary().chopped(1)));
    HttpReply reply;
    reply.body = weekArchive("2011/4/11");
    const LoopbackHttpServer server(reply);
    UpdateService service(m_store, server.url());
    UpdateReports reports(service);
    ASSERT_EQ(service.startUpdate(), 0);
    ASSERT_TRUE(reports.waitFor(u"download:1"_s));

    EXPECT_EQ(filesIn(week(u"2011-4-11"_s)).size(), 40);
    EXPECT_EQ(readFile(elsewhere.filePath(u"showtime.zip"_s)), QByteArray("the user's own archive"));
    // Again without the slash, since a path ending in one would be resolved through a link and
    // hide that it is still there.
    const QFileInfo folder(temporary().chopped(1));
    EXPECT_FALSE(folder.isSymLink());
    EXPECT_TRUE(folder.isDir());
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther), 0);
}

// A file in tmp/'s place is not removed: the update does not start.
TEST_F(UpdateServiceTest, ATemporaryFolderThatIsAFileKeepsTheUpdateFromStarting) {
    m_data.write(u"tmp"_s, "a file");
    UpdateService service(m_store, u"http://127.0.0.1:1/download/showtime.zip"_s);
    UpdateReports reports(service);
    // The refusal is reported by the return value alone: the service stays idle and sends no
    // event.
    EXPECT_EQ(service.startUpdate(), 3);
    EXPECT_TRUE(service.isIdle());
    EXPECT_EQ(readFile(temporary().chopped(1)), QByteArray("a file"));
    EXPECT_EQ(reports.events(), QStringList());
}

TEST_F(UpdateServiceTest, FailedDownloadKeepsThePartialArchiveAndInstallsNothing) {
    HttpReply reply;
    reply.body = weekArchive("2011/4/11");
    // The headers still announce the full size, which is how the client can tell that half a body
    // is not a whole one.
    reply.closeAfter = reply.body.size() / 2;
    const LoopbackHttpServer server(reply);
    UpdateService service(m_store, server.url());
    UpdateReports reports(service);
    ASSERT_EQ(service.startUpdate(), 0);
    ASSERT_TRUE(reports.waitFor(u"download:0"_s));
    EXPECT_EQ(reports.events().last(), u"download:0"_s);
    EXPECT_FALSE(QFileInfo::exists(programs()));
    // Exactly the bytes the server sent before closing, neither cut back nor padded.
    EXPECT_EQ(QFileInfo(temporary(u"showtime.zip"_s)).size(), reply.closeAfter);
}

TEST_F(UpdateServiceTest, AnEmptyUrlCannotStart) {
    UpdateService service(m_store, QString());
    UpdateReports reports(service);
    EXPECT_NE(service.startUpdate(), 0);
    EXPECT_TRUE(service.isIdle());
    EXPECT_EQ(reports.events(), QStringList());
}

// Since the writer lock is not held during the transfer, two downloads into the same archive
// file would mix their bytes; the second one cannot start instead.
TEST_F(UpdateServiceTest, OneDownloadAtATimeIntoADataFolder) {
    HttpReply reply;
    reply.patternSize = 200000;
    // A quarter of the body and then silence with the connection open, which keeps the first
    // download under way while the second one tries to start.
    reply.stallAfter = 50000;
    const LoopbackHttpServer server(reply);
    auto first = std::make_unique<UpdateService>(m_store, server.url());
    UpdateReports reports(*first);
    ASSERT_EQ(first->startUpdate(), 0);
    // Waits until the first transfer has really begun, so the refusal below is tested against a
    // running download.
    ASSERT_TRUE(reports.waitFor(u"status:正在获取节目信息(0%)..."_s));

    UpdateService second(m_store, server.url());
    EXPECT_NE(second.startUpdate(), 0);
    EXPECT_TRUE(second.isIdle());
    // Destroying the service in the middle of its transfer has to release the data folder as well,
    // which the third service shows.
    first.reset();
    UpdateService third(m_store, server.url());
    EXPECT_EQ(third.startUpdate(), 0) << "free again once the first service is gone";
}

TEST_F(UpdateServiceTest, DestroyingTheServiceMidDownloadEndsItSilently) {
    HttpReply reply;
    reply.patternSize = 200000;
    reply.stallAfter = 50000;
    // The server's usual lifetime of 30 seconds would end the stall by itself and let a service
    // that merely waits get through.
    const LoopbackHttpServer server(reply, 8, std::chrono::hours(1)); // holds the stalled connection
    // Limits far beyond the test's time-out: waiting the stall out instead of cancelling it would
    // make the test time out.
    DownloadOptions options;
    options.stallTimeout = std::chrono::hours(24);
    options.lowSpeedTime = std::chrono::hours(24);
    auto service = std::make_unique<UpdateService>(m_store, server.url(), options);
    UpdateReports reports(*service);
    ASSERT_EQ(service->startUpdate(), 0);
    // The stall comes at 50000 of 200000 bytes, which is 25%. Since percentages are rounded down,
    // 24% means at least 48000 bytes have arrived and the silence is close.
    ASSERT_TRUE(reports.waitFor(u"status:正在获取节目信息(24%)..."_s));
    service.reset();
    // events() takes in whatever was queued before the service went.
    for (const QString& event : reports.events())
        EXPECT_FALSE(event.startsWith(u"download:")) << event.toStdString();
}

} // namespace

namespace {

// Takes the guide it is handed: what the file held, and an answer scripted by the test.
class RecordingGuideInstaller final : public GuideInstaller {
public:
    explicit RecordingGuideInstaller(Result answer) : m_answer(std::move(answer)) {}
    Result install(const QString& guideFile, const QString& source) override {
        // Read during the call, because the service removes a downloaded guide once the run is
        // over. The placeholder text keeps a file that cannot be opened apart from an empty one.
        QFile file(guideFile);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
        const std::lock_guard lock(m_mutex);
        m_bytes = bytes;
        m_source = source;
        return m_answer;
    }
    QByteArray bytes() const {
        const std::lock_guard lock(m_mutex);
        return m_bytes;
    }
    QString source() const {
        const std::lock_guard lock(m_mutex);
        return m_source;
    }

private:
    // Needs no lock: it is set before the worker starts and never changes.
    const Result m_answer;
    // Written on the worker and read after downloadDone, which arrives through Qt's event queue:
    // ThreadSanitizer does not see that order, the lock it does.
    mutable std::mutex m_mutex;
    QByteArray m_bytes;
    QString m_source;
};

// A guide source takes the archive's place: its bytes reach the installer whether they come over
// HTTP (chunked, with no length) or from a file, the run's download is removed afterwards, and an
// installer's refusal fails the stage with its sentence as the local cause.
struct GuideRunCase {
    const char* name;
    // Chooses between the server's address and a path in the data folder as the guide's location.
    bool overHttp;
    bool installs;
};

void PrintTo(const GuideRunCase& c, std::ostream* os) {
    *os << c.name;
}

class GuideSources : public UpdateServiceTest, public ::testing::WithParamInterface<GuideRunCase> {};

// All four rows expect the same bytes and the same source at the installer; only its answer
// changes how the run ends.
TEST_P(GuideSources, HandTheGuideToItsInstaller) {
    const QByteArray guide = "<tv><channel id=\"a\"/></tv>";
    HttpReply reply;
    reply.body = guide;
    // Without a length there is no total to compare with, so the end of the transfer must come
    // from the last chunk. The rows that read a file do not use this reply.
    reply.chunked = true;
    const LoopbackHttpServer server(reply);
    const QString location =
        GetParam().overHttp ? server.url(u"/guide.xml"_s) : m_data.write(u"elsewhere/guide.xml"_s, guide);
    GuideInstaller::Result answer;
    answer.ok = GetParam().installs;
    answer.weeks = GetParam().installs ? QStringList{u"2011-4-11"_s, u"2011-4-18"_s} : QStringList{};
    // Filled in for accepted guides too, where it must not turn up as a failure.
    answer.error = u"the guide is no XMLTV (line 3)"_s;
    const auto installer = std::make_shared<RecordingGuideInstaller>(answer);
    UpdateService service(m_store, UpdateService::GuideSource{location, installer});
    UpdateReports reports(service);
    ASSERT_EQ(service.startUpdate(), 0);
    const QString done = GetParam().installs ? u"download:1"_s : u"download:0"_s;
    ASSERT_TRUE(reports.waitFor(done));

    EXPECT_EQ(installer->bytes(), guide);
    EXPECT_EQ(installer->source(), location);
    const QStringList events = reports.events();
    // The loading text comes after the transfer and before the end of the stage, so the run is not
    // reported as done until the installer has answered.
    EXPECT_EQ(events.mid(events.size() - 2), (QStringList{u"status:正在载入节目信息，请稍候..."_s, done}));
    EXPECT_EQ(service.installedWeeks(), answer.weeks);
    EXPECT_EQ(everythingIn(temporary()), QStringList()) << "the run's download and lock file are gone";
    // Only the local rows check this, as an address is not a file that could exist.
    EXPECT_TRUE(QFile::exists(location) || GetParam().overHttp) << "a local guide is left where it is";
    const LocalFailure& failure = service.localFailure();
    if (GetParam().installs) {
        EXPECT_EQ(failure.step, LocalFailure::Step::None);
    } else {
        EXPECT_EQ(failure.step, LocalFailure::Step::Guide);
        EXPECT_EQ(failure.reason, answer.error);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, GuideSources,
                         ::testing::Values(GuideRunCase{"AddressInstalls", true, true},
                                           GuideRunCase{"AddressRefused", true, false},
                                           GuideRunCase{"FileInstalls", false, true},
                                           GuideRunCase{"FileRefused", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A guide that does not come is no installer's business: the attempts say why, as for the archive.
TEST_F(UpdateServiceTest, AGuideThatIsNotFoundFailsTheDownload) {
    HttpReply reply;
    reply.status = "404 Not Found";
    reply.body = "<html>no</html>";
    const LoopbackHttpServer server(reply);
    // Scripted to accept, so a failed run can only be due to the download.
    const auto installer = std::make_shared<RecordingGuideInstaller>(GuideInstaller::Result{true, {}, {}});
    UpdateService service(m_store, UpdateService::GuideSource{server.url(u"/guide.xml"_s), installer});
    UpdateReports reports(service);
    ASSERT_EQ(service.startUpdate(), 0);
    ASSERT_TRUE(reports.waitFor(u"download:0"_s));
    // Empty means install was never called; a call with a missing file would have recorded the
    // placeholder text instead.
    EXPECT_EQ(installer->bytes(), QByteArray());
    // Asserted because taking the last of no attempts would be undefined.
    ASSERT_FALSE(service.downloadAttempts().empty());
    EXPECT_EQ(service.downloadAttempts().back().httpStatus, 404);
    // Looks only for names containing the guide's, so other entries in tmp do not matter here.
    EXPECT_EQ(everythingIn(temporary()).filter(u"xmltv-guide"_s), QStringList()) << "the partial guide is gone";
}

} // namespace
