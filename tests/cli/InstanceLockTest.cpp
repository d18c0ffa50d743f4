// The lock the desktop program holds for its life and qarlin-cli while it writes.
#include "core/platform/InstanceLock.h"

#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

using namespace Qt::StringLiterals;
using qarlin::InstanceLock;
using qarlin::test::TempDataFolder;

namespace {

// Checks who may take the lock file and what it tells about its holder, with two lock objects in
// one process standing for two programs. Each test places the file in its own temporary folder,
// except the last one, which points the runtime folder variable there and asks the class for its
// default paths. A lock goes to the next taker once it is released or its process is dead, not
// because the file is old.
class CliInstanceLock : public ::testing::Test {
protected:
    QString lockPath() const { return folder.filePath(u"Qarlin.lock"_s); }

    TempDataFolder folder;
};

TEST_F(CliInstanceLock, ALiveHolderKeepsItsLockHowEverOld) {
    InstanceLock desktop(lockPath());
    ASSERT_TRUE(desktop.tryLock());
    // The desktop program has been running for a day: its lock file is that old.
    QFile file(lockPath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // A lock judged by the age of its file would be given away here, although its holder is alive.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addDays(-1), QFileDevice::FileModificationTime));
    file.close();

    InstanceLock writer(lockPath());
    EXPECT_FALSE(writer.tryLock(300));
    EXPECT_TRUE(QFileInfo::exists(lockPath()));
    // Asked through the object that failed to get the lock: the holder is read from the file, not
    // from the object's own state.
    const auto holder = writer.holder();
    ASSERT_TRUE(holder.has_value());
    EXPECT_EQ(holder->pid, QCoreApplication::applicationPid());
    EXPECT_EQ(holder->program, QFileInfo(QCoreApplication::applicationFilePath()).fileName());

    desktop.unlock();
    EXPECT_TRUE(writer.tryLock());
    EXPECT_FALSE(InstanceLock(lockPath()).holder() == std::nullopt);
}

TEST_F(CliInstanceLock, TheLockOfADeadProcessIsTakenOver) {
    QProcess gone;
    gone.start(u"true"_s, {});
    ASSERT_TRUE(gone.waitForFinished(10000));
    // QProcess reports 0 when no program is running, in which case the fixed number is used.
    const qint64 deadPid = gone.processId() != 0 ? gone.processId() : 999999;
    // Process id, program and host name stand on a line each. The host is this machine's, since a
    // process id can be looked up only where it was given out.
    folder.write(u"Qarlin.lock"_s,
                 QByteArray::number(deadPid) + "\nqarlin\n" + QSysInfo::machineHostName().toUtf8() + "\n");

    InstanceLock lock(lockPath());
    EXPECT_TRUE(lock.tryLock());
    EXPECT_EQ(lock.holder()->pid, QCoreApplication::applicationPid());
}

TEST_F(CliInstanceLock, LivesInTheUsersRuntimeFolder) {
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", folder.path().toUtf8());
    EXPECT_EQ(InstanceLock::lockFilePath(), folder.path() + u"/Qarlin.lock"_s);
    EXPECT_EQ(InstanceLock::serverName(), folder.path() + u"/Qarlin"_s);

    // Without a runtime folder the lock goes to a private folder of this user.
    qunsetenv("XDG_RUNTIME_DIR");
    const QFileInfo fallback(InstanceLock::runtimeFolder());
    EXPECT_TRUE(fallback.isDir());
    EXPECT_EQ(fallback.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    EXPECT_EQ(InstanceLock::lockFilePath(), fallback.filePath() + u"/Qarlin.lock"_s);
    qputenv("XDG_RUNTIME_DIR", saved);
}

} // namespace
