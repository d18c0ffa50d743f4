// The lock the desktop program holds for its life and qarlin-cli while it writes.
#include "core/platform/InstanceLock.h"

#include "support/ScopedEnvironment.h"
#include "support/TempDataFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <optional>

using namespace Qt::StringLiterals;
using qarlin::InstanceLock;
using qarlin::test::ScopedEnvironment;
using qarlin::test::TempDataFolder;

namespace {

class InstanceLockFile : public ::testing::Test {
protected:
    QString lockPath() const { return InstanceLock::lockFilePath(folder.path()); }

    TempDataFolder folder;
};

TEST_F(InstanceLockFile, ALiveHolderKeepsItsLockHowEverOld) {
    InstanceLock desktop(lockPath());
    ASSERT_TRUE(desktop.tryLock());
    // The desktop program has been running for a day: its lock file is that old.
    QFile file(lockPath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addDays(-1), QFileDevice::FileModificationTime));
    file.close();

    InstanceLock writer(lockPath());
    EXPECT_FALSE(writer.tryLock(300));
    EXPECT_EQ(writer.error(), InstanceLock::Error::Held);
    const auto holder = writer.holder();
    ASSERT_TRUE(holder.has_value());
    EXPECT_EQ(holder->pid, QCoreApplication::applicationPid());
    EXPECT_EQ(holder->program, QFileInfo(QCoreApplication::applicationFilePath()).fileName());

    desktop.unlock();
    EXPECT_EQ(writer.holder(), std::nullopt);
    EXPECT_TRUE(writer.tryLock());
    EXPECT_FALSE(InstanceLock(lockPath()).holder() == std::nullopt);
    // The file stays for the next holder: removing it would let two writers lock two files.
    writer.unlock();
    EXPECT_TRUE(QFileInfo::exists(lockPath()));
    EXPECT_EQ(InstanceLock(lockPath()).holder(), std::nullopt);
}

// Whatever a holder that is gone left in the file, nobody holds the lock: it is free at once.
struct LeftoverCase {
    const char* name;
    QByteArray content;
};

void PrintTo(const LeftoverCase& c, std::ostream* os) {
    *os << c.name;
}

class LeftoverLockFile : public InstanceLockFile, public ::testing::WithParamInterface<LeftoverCase> {};

TEST_P(LeftoverLockFile, NeverBlocks) {
    folder.write(u"Qarlin.lock"_s, GetParam().content);
    InstanceLock lock(lockPath());
    EXPECT_EQ(lock.holder(), std::nullopt);
    ASSERT_TRUE(lock.tryLock(0));
    ASSERT_TRUE(lock.holder().has_value());
    EXPECT_EQ(lock.holder()->pid, QCoreApplication::applicationPid());
    EXPECT_EQ(InstanceLock(lockPath()).holder()->pid, QCoreApplication::applicationPid());
}

const LeftoverCase leftoverCases[] = {
    // Killed between creating the file and writing its name into it.
    {"Empty", QByteArray()},
    {"DeadProcess", QByteArray("999999\nqarlin-cli\n")},
    // A pid that lives (it was reused, or is init itself) proves nothing.
    {"LiveUnrelatedProcess", QByteArray("1\nqarlin\n")},
    {"OlderFormatWithHostName", QByteArray("1\nqarlin\nsomehost\n")},
    {"Garbage", QByteArray("\xff\xfe garbage\n", 12)},
};

INSTANTIATE_TEST_SUITE_P(Table, LeftoverLockFile, ::testing::ValuesIn(leftoverCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstanceLockFile, AHolderKilledWithSigkillFreesTheLockAtOnce) {
    QProcess holderProcess;
    holderProcess.start(qarlin::test::binaryDir() + u"/tests/core/platform/qarlin-test-lock-holder"_s, {lockPath()});
    ASSERT_TRUE(holderProcess.waitForReadyRead(30000));
    ASSERT_EQ(holderProcess.readAllStandardOutput(), QByteArray("locked\n"));

    InstanceLock lock(lockPath());
    EXPECT_FALSE(lock.tryLock(0));
    const auto holder = lock.holder();
    ASSERT_TRUE(holder.has_value());
    EXPECT_EQ(holder->pid, holderProcess.processId());
    EXPECT_EQ(holder->program, u"qarlin-test-lock-holder"_s);

    holderProcess.kill();
    ASSERT_TRUE(holderProcess.waitForFinished(10000));
    EXPECT_EQ(lock.holder(), std::nullopt);
    EXPECT_TRUE(lock.tryLock(0));
}

TEST_F(InstanceLockFile, AMissingDataFolderIsMadeOneThatCannotBeIsAFileError) {
    InstanceLock fresh(folder.filePath(u"new/data/Qarlin.lock"_s));
    EXPECT_TRUE(fresh.tryLock(0));
    EXPECT_TRUE(QFileInfo(folder.filePath(u"new/data"_s)).isDir());

    // The data folder's place is taken by a file.
    folder.write(u"plain"_s, "x");
    InstanceLock lock(folder.filePath(u"plain/Qarlin.lock"_s));
    EXPECT_FALSE(lock.tryLock(1000));
    EXPECT_EQ(lock.error(), InstanceLock::Error::FileError);
    EXPECT_FALSE(lock.isLocked());
}

// A lock file that is a symbolic link is refused, not followed: the target would be truncated
// and given the pid, a dangling link would create its target, and two writers could lock two
// different files.
struct LinkCase {
    const char* name;
    bool targetExists;
};

void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.name;
}

class LinkedLockFile : public InstanceLockFile, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkedLockFile, IsRefusedAndItsTargetLeftAlone) {
    const TempDataFolder elsewhere;
    const QString target = elsewhere.filePath(u"precious.txt"_s);
    if (GetParam().targetExists)
        elsewhere.write(u"precious.txt"_s, "the user's own words\n");
    ASSERT_TRUE(QFile::link(target, lockPath()));

    InstanceLock lock(lockPath());
    EXPECT_FALSE(lock.tryLock(0));
    EXPECT_EQ(lock.error(), InstanceLock::Error::SymbolicLink);
    EXPECT_FALSE(lock.isLocked());
    EXPECT_EQ(lock.holder(), std::nullopt);
    if (GetParam().targetExists) {
        EXPECT_EQ(qarlin::test::readFile(target), QByteArray("the user's own words\n"));
    } else {
        EXPECT_FALSE(QFileInfo::exists(target)) << "a dangling link made its target";
    }
    EXPECT_TRUE(QFileInfo(lockPath()).isSymLink());
}

INSTANTIATE_TEST_SUITE_P(Table, LinkedLockFile,
                         ::testing::Values(LinkCase{"ToAFile", true}, LinkCase{"Dangling", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InstanceLockFile, LivesInTheDataFolderItsServerInTheRuntimeFolder) {
    EXPECT_EQ(InstanceLock::lockFilePath(folder.path()), folder.path() + u"/Qarlin.lock"_s);

    const TempDataFolder runtime;
    const TempDataFolder other;
    std::optional<ScopedEnvironment> environment(std::in_place, "XDG_RUNTIME_DIR", runtime.path().toUtf8());
    const QString server = InstanceLock::serverName(folder.path());
    EXPECT_EQ(QFileInfo(server).absolutePath(), runtime.path());
    // One name per data folder, however the folder is spelt.
    EXPECT_NE(server, InstanceLock::serverName(other.path()));
    EXPECT_EQ(server, InstanceLock::serverName(folder.path() + u"/"_s));
    EXPECT_EQ(server, InstanceLock::serverName(folder.path() + u"/./x/.."_s));
    EXPECT_EQ(server, InstanceLock::serverName(QDir::current().relativeFilePath(folder.path())));
    // A socket path must stay short.
    EXPECT_LT(server.toUtf8().size() - runtime.path().toUtf8().size(), 32);

    // Without a runtime folder the server goes to a private folder of this user.
    environment.emplace("XDG_RUNTIME_DIR", QByteArray());
    const QFileInfo fallback(InstanceLock::runtimeFolder());
    EXPECT_TRUE(fallback.isDir());
    EXPECT_EQ(fallback.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_EQ(QFileInfo(InstanceLock::serverName(folder.path())).absolutePath(), fallback.absoluteFilePath());
}

} // namespace
