// One desktop program per data folder: second starts hand over to the first, never run beside it.
#include "gui/app/SingleInstance.h"

#include "support/TempDataFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>

#include <future>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using qarlin::gui::SingleInstance;
using qarlin::test::TempDataFolder;
using Claim = SingleInstance::Claim;

namespace {

// Gives each test its own data folder and its own runtime folder. SingleInstance objects are
// locals of the test bodies, so they are destroyed before the folders they use.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        // The lock and the server name of this test only (the folder is 0700, as a runtime folder is).
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Set before the test body runs, so every SingleInstance it creates sees the private
        // folder.
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_savedRuntime); }

    // Runs a second start's claim on its own thread while this thread serves the first.
    Claim claimBeside(SingleInstance& second, const std::function<void()>& whileWaiting = {}) {
        // claim() blocks until it has an outcome, and the first instance can answer only while
        // this thread processes events. Calling it here directly would leave both sides waiting
        // for each other.
        auto result = std::async(std::launch::async, [&second] { return second.claim({u"qarlin"_s, u"--x"_s}); });
        if (whileWaiting)
            whileWaiting();
        // Waits in slices of 5 ms and serves events in between. After 20 s the expectation below
        // fails, and get() still waits for the claim, because the worker uses `second` by
        // reference.
        const QDeadlineTimer deadline(20000);
        while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready && !deadline.hasExpired())
            QCoreApplication::processEvents();
        EXPECT_EQ(result.wait_for(std::chrono::seconds(0)), std::future_status::ready);
        return result.get();
    }

    // Keeps the event loop of this thread turning for `ms` milliseconds, so sockets are served
    // during the wait.
    static void pump(int ms) {
        const QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
    }

    // Short limits for claims that need no long wait; the tests where the first does answer use
    // the default patience.
    SingleInstance::Patience quick{.attempts = 5, .intervalMs = 20, .answerTimeoutMs = 300};
    TempDataFolder data;
    TempDataFolder runtime;

private:
    QByteArray m_savedRuntime;
};

TEST_F(SingleInstanceTest, ASecondStartRaisesTheFirstAndEnds) {
    int activations = 0;
    {
        // The inner scope matters: leaving it destroys the first instance before the next start
        // claims the same folder.
        SingleInstance first(data.path());
        ASSERT_EQ(first.claim({u"qarlin"_s}), Claim::First);
        first.listen([&activations] { ++activations; });

        SingleInstance second(data.path());
        EXPECT_EQ(claimBeside(second), Claim::HandedToRunning);
        // Checked after each hand-over, so a lost or doubled activation shows at once.
        EXPECT_EQ(activations, 1);
        SingleInstance third(data.path());
        EXPECT_EQ(claimBeside(third), Claim::HandedToRunning);
        EXPECT_EQ(activations, 2);
    }
    // The first has ended: its lock and its socket are gone, the next start is a first one.
    SingleInstance next(data.path(), quick);
    EXPECT_EQ(next.claim({}), Claim::First);
}

TEST_F(SingleInstanceTest, ASecondStartWaitsForAFirstThatIsStillStarting) {
    SingleInstance first(data.path());
    ASSERT_EQ(first.claim({}), Claim::First);
    int activations = 0;

    SingleInstance second(data.path());
    // The first builds its window for a while (lock taken, nobody listening yet).
    EXPECT_EQ(claimBeside(second,
                          [&] {
                              // The second claim is already running on its thread during these 600
                              // ms, so its default patience has to outlast them.
                              pump(600);
                              first.listen([&activations] { ++activations; });
                          }),
              Claim::HandedToRunning);
    EXPECT_EQ(activations, 1);
}

TEST_F(SingleInstanceTest, AHolderThatNeverAnswersGetsNoSecondInstanceBesideIt) {
    struct Case {
        const char* name;
        bool listensWithoutReading;
    };
    for (const Case& c : {Case{"never listens", false}, Case{"listens but never reads", true}}) {
        SCOPED_TRACE(c.name);
        // Created anew for each case, so the second case also proves that the lock of the previous
        // round was released.
        SingleInstance first(data.path());
        ASSERT_EQ(first.claim({}), Claim::First);
        QLocalServer deaf; // accepted by the kernel, never answered: this thread runs no event loop
        if (c.listensWithoutReading) {
            // listen() fails when a socket file already exists under the name, so any such file is
            // removed first.
            QLocalServer::removeServer(first.serverName());
            ASSERT_TRUE(deaf.listen(first.serverName()));
        }

        SingleInstance second(data.path(), quick);
        // Called directly instead of through claimBeside(), because no events may be processed
        // here.
        EXPECT_EQ(second.claim({u"qarlin"_s}), Claim::RunningButSilent);
    }
    EXPECT_FALSE(SingleInstance::silentRunningText().isEmpty());
}

TEST_F(SingleInstanceTest, TheLockAndSocketOfAKilledProgramAreTakenOver) {
    SingleInstance first(data.path());
    QProcess holder;
    // A separate process holds the lock, since the test has to kill the holder without ending
    // itself.
    holder.start(qarlin::test::binaryDir() + u"/tests/core/platform/qarlin-test-lock-holder"_s, {first.lockPath()});
    // The first output of the holder is taken as the sign that it has started and holds the lock.
    ASSERT_TRUE(holder.waitForReadyRead(10000)) << qPrintable(holder.errorString());
    // A socket file that nobody listens on any more, as a killed program leaves it.
    const QByteArray socketPath = QFile::encodeName(first.serverName());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, because the path needs a terminating zero; the zero-initialised address
    // supplies it.
    ASSERT_LT(socketPath.size(), static_cast<qsizetype>(sizeof(address.sun_path)));
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // bind() creates the socket file and closing the descriptor does not delete it. As listen()
    // was never called, connections to it are refused.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    // The holder still lives, so a dead socket alone must not let a new start in.
    EXPECT_EQ(SingleInstance(data.path(), quick).claim({}), Claim::RunningButSilent);

    holder.kill();
    // kill() does not wait for the process to go, and the lock can be taken over only once it has
    // ended.
    ASSERT_TRUE(holder.waitForFinished(10000));
    ASSERT_EQ(first.claim({}), Claim::First);
    int activations = 0;
    first.listen([&activations] { ++activations; });
    SingleInstance second(data.path());
    EXPECT_EQ(claimBeside(second), Claim::HandedToRunning);
    EXPECT_EQ(activations, 1);
}

TEST_F(SingleInstanceTest, ADataFolderThatCannotHoldTheLockStartsNothing) {
    // The path lies below a regular file, so no folder can be created there, whatever the user's
    // permissions.
    const QString blocked = data.write(u"not-a-folder"_s, "a file") + u"/data"_s;
    SingleInstance instance(blocked, quick);
    EXPECT_EQ(instance.claim({}), Claim::LockUnavailable);
    EXPECT_TRUE(instance.lockUnavailableText().contains(blocked));
}

// A lock file that is a symbolic link is not followed: the program does not start, and says why
// rather than that another one is running.
TEST_F(SingleInstanceTest, ALockFileThatIsALinkStartsNothing) {
    const TempDataFolder elsewhere;
    const QString target = elsewhere.write(u"notes.txt"_s, "the user's notes");
    ASSERT_TRUE(QFile::link(target, data.filePath(u"Qarlin.lock"_s)));
    SingleInstance instance(data.path(), quick);
    EXPECT_EQ(instance.claim({}), Claim::LockUnavailable);
    EXPECT_TRUE(instance.lockUnavailableText().contains(u"符号链接"_s)) << instance.lockUnavailableText().toStdString();
    EXPECT_EQ(qarlin::test::readFile(target), QByteArray("the user's notes"));
}

TEST_F(SingleInstanceTest, AClientThatSendsNothingDoesNotHoldUpTheNextStart) {
    SingleInstance first(data.path());
    ASSERT_EQ(first.claim({}), Claim::First);
    int activations = 0;
    first.listen([&activations] { ++activations; });
    QLocalSocket idle;
    idle.connectToServer(first.serverName());
    ASSERT_TRUE(idle.waitForConnected(1000));
    // Lets the server accept the idle client first, so the second start really comes after it.
    pump(50);

    SingleInstance second(data.path());
    EXPECT_EQ(claimBeside(second), Claim::HandedToRunning);
    EXPECT_EQ(activations, 1);
}

} // namespace
