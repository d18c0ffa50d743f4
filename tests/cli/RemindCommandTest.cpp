// remind in the foreground: a line at the start of every booked programme, also of one booked
// while it runs, each led by the local time it was shown at, and a clean end on SIGTERM.
#include "CliRunner.h"

#include "core/platform/InstanceLock.h"
#include "support/FakeNotificationServer.h"
#include "support/NotificationSession.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTime>
#include <QTimeZone>

#include <vector>

using namespace Qt::StringLiterals;
using qarlin::InstanceLock;
using qarlin::test::CliRun;
using qarlin::test::CliRunner;
using qarlin::test::FakeNotificationServer;
using qarlin::test::NotificationSession;
using qarlin::test::TempDataFolder;

namespace {

// Monday's rows a running remind may be told about, latest last: the test books the first one
// still ahead of the process's clock, so how long the booking takes decides only which one.
struct LateRow {
    const char* time;
    const char16_t* title;
};
constexpr LateRow lateRows[] = {{"19:00:03", u"焦点访谈"}, {"19:00:08", u"今日说法"}, {"19:00:15", u"东方时空"},
                                {"19:00:30", u"新闻周刊"}, {"19:01:00", u"晚间新闻"}, {"19:02:00", u"夜线"}};
// How far ahead of the process's clock a row must start when its booking is done: time for the
// process to notice the changed bookings file (it settles for 300 ms) and read it again.
constexpr int aheadSecs = 3;

// One printed line: "yyyy-MM-dd HH:mm:ss TEXT", the local time it was shown at and the reminder.
struct PrintedLine {
    QDateTime shown;
    QString text;
};

PrintedLine readLine(const QString& line, const QTimeZone& zone) {
    constexpr qsizetype stampLength = 19;
    QDateTime shown = QDateTime::fromString(line.left(stampLength), u"yyyy-MM-dd HH:mm:ss"_s);
    shown.setTimeZone(zone);
    if (line.size() <= stampLength || line.at(stampLength) != u' ')
        shown = QDateTime();
    return PrintedLine{shown, line.mid(stampLength + 1)};
}

TEST(CliRemind, RemindsAtEachStartAndEndsCleanly) {
    const TempDataFolder data;
    QByteArray listing = "星期一\n18:30\t新闻联播\n19:00\t天气预报\n";
    for (const LateRow& row : lateRows)
        listing += QByteArray(row.time) + '\t' + QString::fromUtf16(row.title).toUtf8() + '\n';
    data.write(u"programs/2011-4-11/01.txt"_s, listing);
    const CliRunner runner;
    const QStringList common{u"--data-dir"_s, data.path(), u"--tz"_s, u"Asia/Shanghai"_s};
    const auto book = [&](const QString& time) {
        return runner.run(common + QStringList{u"--now"_s, u"2011-04-11 10:00"_s, u"book"_s, u"CCTV-1"_s, u"1"_s, time})
            .exitCode;
    };
    ASSERT_EQ(book(u"19:00"_s), 0);

    // Three seconds before the first start; the process's clock runs on from there, so it shows
    // at most that instant plus the time since the start began.
    const QTime started(18, 59, 57);
    QElapsedTimer sinceStart;
    sinceStart.start();
    const std::unique_ptr<QProcess> remind =
        runner.start(common + QStringList{u"--now"_s, u"2011-04-11 18:59:57"_s, u"remind"_s});
    const auto processNow = [&] { return started.addMSecs(static_cast<int>(sinceStart.elapsed())); };
    ASSERT_EQ(remind->state(), QProcess::Running);
    // Wait until it has read the bookings and watches for changes.
    QByteArray err;
    const QDeadlineTimer ready(30000);
    while (!err.contains("Ctrl-C") && !ready.hasExpired() && remind->state() == QProcess::Running) {
        remind->waitForReadyRead(200);
        err += remind->readAllStandardError();
    }
    ASSERT_TRUE(err.contains("reminding of 1 booked")) << err.toStdString();

    // Booked while the reminders run: it must be reminded too. A row whose start the process's
    // clock may have passed before the booking was done is followed by the next one.
    QStringList lateLines;
    for (const LateRow& row : lateRows) {
        const QTime start = QTime::fromString(QString::fromLatin1(row.time), u"HH:mm:ss"_s);
        if (processNow().secsTo(start) < aheadSecs)
            continue;
        ASSERT_EQ(book(QString::fromLatin1(row.time)), 0);
        lateLines << u"CCTV-1 周一 "_s + QString::fromLatin1(row.time) + u' ' + QString::fromUtf16(row.title);
        if (processNow().secsTo(start) >= aheadSecs)
            break;
    }
    ASSERT_FALSE(lateLines.isEmpty()) << "no row left ahead of the process's clock";

    QByteArray out;
    const QByteArray last = lateLines.last().toUtf8() + '\n';
    const QDeadlineTimer deadline(180000);
    while (!out.endsWith(last) && !deadline.hasExpired() && remind->state() == QProcess::Running) {
        remind->waitForReadyRead(500);
        out += remind->readAllStandardOutput();
    }
    const QTimeZone zone("Asia/Shanghai");
    std::vector<PrintedLine> lines;
    for (const QString& line : QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts)) {
        lines.push_back(readLine(line, zone));
        ASSERT_TRUE(lines.back().shown.isValid()) << "no local time leads " << line.toStdString();
    }
    ASSERT_FALSE(lines.empty()) << QByteArray(err + remind->readAllStandardError()).toStdString();
    EXPECT_EQ(lines.front().text, u"CCTV-1 周一 19:00 天气预报"_s);
    EXPECT_EQ(lines.back().text, lateLines.last()) << QByteArray(err + remind->readAllStandardError()).toStdString();
    // Rows booked too late may or may not have been reminded; nothing else is.
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_TRUE(lateLines.contains(lines[i].text)) << lines[i].text.toStdString();
    // Each is shown at its start by the process's clock, never before it.
    for (const PrintedLine& line : lines) {
        const QString time = line.text.section(u' ', 2, 2);
        const QDateTime start(QDate(2011, 4, 11),
                              QTime::fromString(time, time.size() == 5 ? u"HH:mm"_s : u"HH:mm:ss"_s), zone);
        EXPECT_GE(line.shown, start) << line.text.toStdString();
        EXPECT_LE(line.shown, QDateTime(QDate(2011, 4, 11), processNow(), zone)) << line.text.toStdString();
    }

    remind->terminate();
    ASSERT_TRUE(remind->waitForFinished(10000));
    EXPECT_EQ(remind->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(remind->exitCode(), 0);
}

// A running remind: what it prints on stdout and stderr, read as it comes.
class RunningRemind {
public:
    explicit RunningRemind(std::unique_ptr<QProcess> process) : m_process(std::move(process)) {}
    ~RunningRemind() {
        m_process->terminate();
        m_process->waitForFinished(10000);
    }
    // Reads until stderr holds `text`; false when the process ended or a minute passed first.
    bool waitForNote(const QByteArray& text) {
        return waitUntil([&] { return m_err.contains(text); });
    }
    // Reads until `count` lines came on stdout; the texts after their local times.
    QStringList waitForLines(int count) {
        waitUntil([&] { return m_out.count('\n') >= count; });
        QStringList texts;
        for (const QString& line : QString::fromUtf8(m_out).split(u'\n', Qt::SkipEmptyParts))
            texts << line.mid(20);
        return texts;
    }
    std::string output() const { return QByteArray(m_out + m_err).toStdString(); }

private:
    template <typename Done> bool waitUntil(Done done) {
        const QDeadlineTimer deadline(60000);
        while (!done() && !deadline.hasExpired() && m_process->state() == QProcess::Running) {
            m_process->waitForReadyRead(200);
            m_out += m_process->readAllStandardOutput();
            m_err += m_process->readAllStandardError();
        }
        return done();
    }

    std::unique_ptr<QProcess> m_process;
    QByteArray m_out;
    QByteArray m_err;
};

class CliRemindCatchUp : public testing::Test {
protected:
    CliRemindCatchUp() {
        data.write(u"programs/2011-4-11/01.txt"_s,
                   u"星期一\n18:30\t新闻联播\n19:00\t天气预报\n19:20\t焦点访谈\n19:45\t今日说法\n"_s.toUtf8());
        data.write(u"programs/2011-4-11/02.txt"_s, u"星期一\n19:25\t经济半小时\n20:00\t财经新闻\n"_s.toUtf8());
    }
    void book(const QString& channel, const QString& time) {
        ASSERT_EQ(runner.run(common + QStringList{u"--now"_s, u"2011-04-11 10:00"_s, u"book"_s, channel, u"1"_s, time})
                      .exitCode,
                  0);
    }
    std::unique_ptr<RunningRemind> remindFrom(const QString& now) {
        return std::make_unique<RunningRemind>(runner.start(common + QStringList{u"--now"_s, now, u"remind"_s}));
    }

    const TempDataFolder data;
    const CliRunner runner;
    const QStringList common{u"--data-dir"_s, data.path(), u"--tz"_s, u"Asia/Shanghai"_s};
};

// Started inside a booked programme, remind says so at once and names what ended before; started
// again later it reminds of neither a second time and goes on with the next start.
TEST_F(CliRemindCatchUp, RemindsAtTheStartOfWhatIsOnAndNotAgainAfterARestart) {
    book(u"CCTV-1"_s, u"18:30"_s);
    book(u"CCTV-1"_s, u"19:20"_s);
    book(u"CCTV-1"_s, u"19:45"_s);
    {
        const std::unique_ptr<RunningRemind> remind = remindFrom(u"2011-04-11 19:30"_s);
        EXPECT_EQ(remind->waitForLines(2), (QStringList{u"CCTV-1 周一 19:20 焦点访谈（已开始10分钟）"_s,
                                                        u"错过了1个预订节目：CCTV-1 周一 18:30 新闻联播"_s}))
            << remind->output();
    }
    ASSERT_TRUE(QFile::exists(data.filePath(u"reminded.txt"_s)));

    const std::unique_ptr<RunningRemind> again = remindFrom(u"2011-04-11 19:44:58"_s);
    const QStringList lines = again->waitForLines(1);
    ASSERT_FALSE(lines.isEmpty()) << again->output();
    EXPECT_EQ(lines.front(), u"CCTV-1 周一 19:45 今日说法"_s) << again->output();
}

// While the desktop program holds the data folder it reminds, and remind stands down; when it
// ends, remind reads what it reminded of and catches up only the rest.
TEST_F(CliRemindCatchUp, StandsDownWhileTheDesktopProgramRunsAndResumesAfterIt) {
    book(u"CCTV-1"_s, u"19:20"_s);
    book(u"CCTV-2"_s, u"19:25"_s);
    InstanceLock desktop(InstanceLock::lockFilePath(data.path()));
    ASSERT_TRUE(desktop.tryLock());
    const std::unique_ptr<RunningRemind> remind = remindFrom(u"2011-04-11 19:30"_s);
    ASSERT_TRUE(remind->waitForNote("reminds while it runs")) << remind->output();

    // Meanwhile the desktop program reminded of 焦点访谈 (2011-04-11 19:20) since 19:10.
    data.write(u"reminded.txt"_s, "Qarlin reminder record 1\nthrough 1302520200\nreminded 1302520800 CCTV-1\n");
    desktop.unlock();
    ASSERT_TRUE(remind->waitForNote("has ended")) << remind->output();
    const QStringList lines = remind->waitForLines(1);
    ASSERT_FALSE(lines.isEmpty()) << remind->output();
    EXPECT_EQ(lines.front(), u"CCTV-2 周一 19:25 经济半小时（已开始5分钟）"_s) << remind->output();
}

// 稍后提醒 on remind's notification (it offers no 打开: it has no window) is kept in the record, so
// a remind started after the five minutes, the programme still on, reminds of it at once.
TEST_F(CliRemindCatchUp, ASnoozeChosenOnItsNotificationComesInTheNextRun) {
    book(u"CCTV-1"_s, u"19:20"_s);
    const qarlin::test::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << bus.problem().toStdString();
    FakeNotificationServer server(QDBusConnection::connectToBus(bus.address(), u"qarlin-fake-server"_s),
                                  {u"actions"_s});
    ASSERT_TRUE(server.isRegistered());
    CliRunner onBus;
    onBus.setVariable(u"DBUS_SESSION_BUS_ADDRESS"_s, bus.address());
    const auto remindFrom = [&](const QString& now) {
        return std::make_unique<RunningRemind>(onBus.start(common + QStringList{u"--now"_s, now, u"remind"_s}));
    };
    {
        const std::unique_ptr<RunningRemind> remind = remindFrom(u"2011-04-11 19:30"_s);
        // The server answers in this event loop: wait in it, not in a blocking read.
        ASSERT_TRUE(server.waitForNotifications(1)) << remind->output();
        const FakeNotificationServer::Notification& shown = server.notifications().front();
        EXPECT_EQ(shown.body, u"CCTV-1 周一 19:20 焦点访谈（已开始10分钟）"_s);
        EXPECT_EQ(shown.actions, (QStringList{u"snooze"_s, u"稍后提醒"_s}));
        server.invokeAction(shown.id, u"snooze"_s);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return qarlin::test::readFile(data.filePath(u"reminded.txt"_s)).contains("snoozed "); }, 20000))
            << remind->output();
    }
    const std::unique_ptr<RunningRemind> next = remindFrom(u"2011-04-11 19:40"_s);
    ASSERT_TRUE(server.waitForNotifications(2)) << next->output();
    EXPECT_EQ(server.notifications().back().body, u"CCTV-1 周一 19:20 焦点访谈（已开始20分钟）"_s);
    const QStringList lines = next->waitForLines(1);
    EXPECT_EQ(lines, QStringList{u"CCTV-1 周一 19:20 焦点访谈（已开始20分钟）"_s}) << next->output();
}

// The D-Bus scheduler is a module of its own that only remind opens: a program without it still
// answers every other command, and remind says why it cannot run.
TEST(CliRemind, WithoutTheNotificationModuleOnlyRemindFails) {
    const TempDataFolder data;
    data.write(u"programs/2011-4-11/01.txt"_s, QByteArray("星期一\n18:30\t新闻联播\n"));
    const QString lone = data.filePath(u"lone/qarlin-cli"_s);
    ASSERT_TRUE(QDir().mkpath(data.filePath(u"lone"_s)));
    ASSERT_TRUE(QFile::copy(CliRunner::program(), lone));
    CliRunner runner;
    runner.setProgram(lone);
    const QStringList common{u"--data-dir"_s,    data.path(), u"--tz"_s,
                             u"Asia/Shanghai"_s, u"--now"_s,  u"2011-04-11 18:40"_s};
    const CliRun now = runner.run(common + QStringList{u"now"_s});
    EXPECT_EQ(now.exitCode, 0) << now.errText().toStdString();
    EXPECT_TRUE(now.outText().contains(u"新闻联播"_s)) << now.outText().toStdString();

    const CliRun remind = runner.run(common + QStringList{u"remind"_s}, 20000);
    ASSERT_TRUE(remind.finished) << "remind without its module must not wait for reminders";
    EXPECT_EQ(remind.exitCode, 1);
    EXPECT_TRUE(remind.errText().contains(u"cannot open the desktop notifications: "_s))
        << remind.errText().toStdString();
}

// With ReminderLeadMinutes set through `config`, the notification reaches the session's daemon
// that many minutes before the start, says when the programme begins, and the printed line
// carries the local time it came at.
TEST(CliRemind, ALeadTimeRemindsBeforeTheStartThroughTheNotificationDaemon) {
    const NotificationSession session;
    ASSERT_FALSE(session.address().isEmpty())
        << "no private notification session could be started: " << session.problem().toStdString();
    const TempDataFolder data;
    data.write(u"programs/2011-4-11/01.txt"_s, QString(u"星期一\n18:30\t新闻联播\n19:00\t天气预报\n"_s).toUtf8());
    CliRunner runner;
    runner.setVariable(u"DBUS_SESSION_BUS_ADDRESS"_s, session.address());
    ASSERT_EQ(runner.run({u"config"_s, u"set"_s, u"ReminderLeadMinutes"_s, u"1"_s}).exitCode, 0);
    const QStringList common{u"--data-dir"_s, data.path(), u"--tz"_s, u"Asia/Shanghai"_s};
    ASSERT_EQ(
        runner.run(common + QStringList{u"--now"_s, u"2011-04-11 10:00"_s, u"book"_s, u"CCTV-1"_s, u"1"_s, u"19:00"_s})
            .exitCode,
        0);

    // Three seconds before the reminder is due at 18:59, one minute before the start.
    const std::unique_ptr<QProcess> remind =
        runner.start(common + QStringList{u"--now"_s, u"2011-04-11 18:58:57"_s, u"remind"_s});
    ASSERT_EQ(remind->state(), QProcess::Running);
    QByteArray out;
    const QDeadlineTimer deadline(60000);
    while (!out.contains('\n') && !deadline.hasExpired() && remind->state() == QProcess::Running) {
        remind->waitForReadyRead(500);
        out += remind->readAllStandardOutput();
    }
    const QByteArray err = remind->readAllStandardError();
    EXPECT_TRUE(err.contains("each 1 min before it starts")) << err.toStdString();
    EXPECT_FALSE(err.contains("no desktop notification service")) << err.toStdString();
    const QStringList lines = QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1) << out.toStdString() << err.toStdString();
    const QTimeZone zone("Asia/Shanghai");
    const PrintedLine line = readLine(lines.first(), zone);
    EXPECT_EQ(line.text, u"CCTV-1 周一 19:00 天气预报（19:00 开始）"_s);
    EXPECT_GE(line.shown, QDateTime(QDate(2011, 4, 11), QTime(18, 59), zone)) << "shown earlier than the lead";
    EXPECT_LT(line.shown, QDateTime(QDate(2011, 4, 11), QTime(19, 0), zone)) << "not shown before the start";
    remind->terminate();
    ASSERT_TRUE(remind->waitForFinished(10000));
    EXPECT_EQ(remind->exitCode(), 0);

    const std::vector<QVariantMap> received = session.closedNotifications();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].value(u"summary"_s).toString(), u"卡林"_s);
    EXPECT_EQ(received[0].value(u"body"_s).toString(), u"CCTV-1 周一 19:00 天气预报（19:00 开始）"_s);
}

} // namespace
