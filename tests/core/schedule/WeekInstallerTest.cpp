// Several weeks go into the store together or not at all.
#include "core/schedule/WeekInstaller.h"

#include "core/schedule/ScheduleStore.h"
#include "support/ManualClock.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using qarlin::ScheduleStore;
using qarlin::WeekInstaller;
using qarlin::test::ManualClock;
using qarlin::test::readFile;
using qarlin::test::TempDataFolder;

namespace {

// Hidden entries count too, so a staging or backup folder left among the weeks would show up.
// Sorting by name is textual: 2026-7-13 comes before 2026-7-6.
QStringList everythingIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// Runs WeekInstaller against a real store in a scratch folder. Staged files say "new" and
// installed ones "old", so listing tells by content which copy of a week is in place.
class WeekBatch : public ::testing::Test {
protected:
    // A staging folder holding one file that names the week and the run.
    QString staged(const QString& key) const {
        const QString folder = WeekInstaller(m_store).makeStagingFolder();
        EXPECT_FALSE(folder.isEmpty());
        writeFile(folder + u"/01.txt"_s, "new " + key.toUtf8());
        return folder;
    }
    static void writeFile(const QString& path, const QByteArray& bytes) {
        // section drops the last path part, so the folders above the file exist before open is
        // tried.
        QDir().mkpath(path.section(u'/', 0, -2));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray listing(const QString& key) const {
        return readFile(m_store.programsFolder() + u'/' + key + u"/01.txt"_s);
    }

    // Members are built in this order and m_store takes both others, so it has to stay last.
    TempDataFolder m_data;
    ManualClock m_clock{"Asia/Shanghai", u"2026-07-08 12:00"_s};
    ScheduleStore m_store{m_data.path(), m_clock};
};

TEST_F(WeekBatch, AllWeeksGoInReplacingTheInstalledOnes) {
    writeFile(m_store.programsFolder() + u"/2026-7-6/01.txt"_s, "old 2026-7-6");
    const WeekInstaller::BatchOutcome outcome = WeekInstaller(m_store).installAll(
        {{staged(u"2026-7-6"_s), u"2026-7-6"_s}, {staged(u"2026-7-13"_s), u"2026-7-13"_s}});
    EXPECT_TRUE(outcome.installed);
    EXPECT_EQ(everythingIn(m_store.programsFolder()), (QStringList{u"2026-7-13"_s, u"2026-7-6"_s}));
    EXPECT_EQ(listing(u"2026-7-6"_s), QByteArray("new 2026-7-6"));
    EXPECT_EQ(listing(u"2026-7-13"_s), QByteArray("new 2026-7-13"));
}

// The second move fails (its staging folder lies on another file system, so no rename can take
// it): the week moved in before it goes back out, a replaced week returns to its place.
struct FailedMoveCase {
    const char* name;
    const char* firstKey;
    // Also the expected folder listing after the failure, so it must be in name order.
    QStringList installedBefore;
};

void PrintTo(const FailedMoveCase& c, std::ostream* os) {
    *os << c.name;
}

// WeekBatch is already a Test, so the parameter comes in through WithParamInterface; TestWithParam
// would bring in a second Test base.
class WeekBatchFailedMove : public WeekBatch, public ::testing::WithParamInterface<FailedMoveCase> {};

TEST_P(WeekBatchFailedMove, TakesTheWeeksMovedBeforeItBackOut) {
    QTemporaryDir otherFileSystem(u"/dev/shm/qarlin-week-XXXXXX"_s);
    struct stat here {
    }, there{};
    // Different st_dev values show two file systems. On a single one the rename could succeed and
    // the test would prove nothing, so it is skipped.
    if (!otherFileSystem.isValid() || ::stat(QFile::encodeName(m_data.path()).constData(), &here) != 0 ||
        ::stat(QFile::encodeName(otherFileSystem.path()).constData(), &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm to make a move fail";
    for (const QString& key : GetParam().installedBefore)
        writeFile(m_store.programsFolder() + u'/' + key + u"/01.txt"_s, "old " + key.toUtf8());
    const QString unmovable = otherFileSystem.filePath(u"week"_s);
    writeFile(unmovable + u"/01.txt"_s, "new 2026-7-27");
    const QString first = QString::fromLatin1(GetParam().firstKey);

    // The first pair moves in before the second one fails, so there is something to undo.
    const WeekInstaller::BatchOutcome outcome =
        WeekInstaller(m_store).installAll({{staged(first), first}, {unmovable, u"2026-7-27"_s}});
    EXPECT_FALSE(outcome.installed);
    EXPECT_EQ(outcome.failedKey, u"2026-7-27"_s);
    // EXDEV is what rename reports for a move across file systems; another error would mean that
    // the move failed for a different reason.
    EXPECT_EQ(outcome.error, EXDEV);
    EXPECT_TRUE(outcome.restored);
    // With 2026-7-6 installed and 2026-7-20 moved first, 2026-7-20 is gone again and 2026-7-6
    // alone remains.
    EXPECT_EQ(everythingIn(m_store.programsFolder()), GetParam().installedBefore);
    for (const QString& key : GetParam().installedBefore)
        EXPECT_EQ(listing(key), "old " + key.toUtf8());
}

INSTANTIATE_TEST_SUITE_P(Table, WeekBatchFailedMove,
                         ::testing::Values(FailedMoveCase{"ReplacedWeekReturns", "2026-7-6", {u"2026-7-6"_s}},
                                           FailedMoveCase{"NewWeekGoes", "2026-7-20", {u"2026-7-6"_s}},
                                           FailedMoveCase{"IntoAnEmptyStore", "2026-7-20", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
