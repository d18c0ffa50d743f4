// remind in the foreground: a line at the start of every booked programme, also of one booked
// while it runs, and a clean end on SIGTERM.
#include "CliRunner.h"

#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QProcess>

using namespace Qt::StringLiterals;
using qarlin::test::CliRunner;
using qarlin::test::TempDataFolder;

namespace {

TEST(CliRemind, RemindsAtEachStartAndEndsCleanly) {
    const TempDataFolder data;
    data.write(u"programs/2011-4-11/01.txt"_s, "星期一\n"
                                               "18:30\t新闻联播\n"
                                               "19:00\t天气预报\n"
                                               "19:00:03\t焦点访谈\n");
    const CliRunner runner;
    const QStringList common{u"--data-dir"_s, data.path(), u"--tz"_s, u"Asia/Shanghai"_s};
    ASSERT_EQ(
        runner.run(common + QStringList{u"--now"_s, u"2011-04-11 10:00"_s, u"book"_s, u"CCTV-1"_s, u"1"_s, u"19:00"_s})
            .exitCode,
        0);

    // Two seconds before the first start; the clock runs on from there.
    const std::unique_ptr<QProcess> remind =
        runner.start(common + QStringList{u"--now"_s, u"2011-04-11 18:59:58"_s, u"remind"_s});
    ASSERT_EQ(remind->state(), QProcess::Running);
    // Wait until it has read the bookings and watches for changes.
    QByteArray err;
    const QDeadlineTimer ready(30000);
    while (!err.contains("Ctrl-C") && !ready.hasExpired() && remind->state() == QProcess::Running) {
        remind->waitForReadyRead(200);
        err += remind->readAllStandardError();
    }
    ASSERT_TRUE(err.contains("reminding of 1 booked")) << err.toStdString();

    // Booked while the reminders run: it must be reminded too.
    ASSERT_EQ(
        runner
            .run(common + QStringList{u"--now"_s, u"2011-04-11 10:00"_s, u"book"_s, u"CCTV-1"_s, u"1"_s, u"19:00:03"_s})
            .exitCode,
        0);

    QByteArray out;
    const QDeadlineTimer deadline(30000);
    while (!out.contains("焦点访谈\n") && !deadline.hasExpired() && remind->state() == QProcess::Running) {
        remind->waitForReadyRead(500);
        out += remind->readAllStandardOutput();
    }
    EXPECT_EQ(QString::fromUtf8(out), u"CCTV-1 周一 19:00 天气预报\nCCTV-1 周一 19:00:03 焦点访谈\n"_s)
        << QByteArray(err + remind->readAllStandardError()).toStdString();

    remind->terminate();
    ASSERT_TRUE(remind->waitForFinished(10000));
    EXPECT_EQ(remind->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(remind->exitCode(), 0);
}

} // namespace
