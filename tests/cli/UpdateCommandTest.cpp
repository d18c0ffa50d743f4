// update against qarlin-schedule-server on loopback: a served sample week is installed and loaded;
// a failing server ends with status 1 and the failure text.
#include "CliRunner.h"
#include "ScheduleServerProcess.h"

#include "SampleWeekWriter.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;
using qarlin::test::CliRun;
using qarlin::test::CliRunner;
using qarlin::test::ScheduleServerProcess;
using qarlin::test::TempDataFolder;
using qarlin::tools::SampleWeekWriter;

namespace {

const QString failureText = u"更新节目失败，请检查网络连接是否正确并重试！"_s;

class CliUpdate : public ::testing::Test {
protected:
    CliRun cli(const QStringList& arguments) const {
        return runner.run(QStringList{u"--data-dir"_s, data.path(), u"--tz"_s, u"Asia/Shanghai"_s, u"--now"_s,
                                      u"2011-04-13 19:30"_s} +
                          arguments);
    }
    CliRun update(const QString& url) const { return cli({u"update"_s, u"--url"_s, url, u"--proxy"_s, QString()}); }
    QString weekFolder() const { return data.filePath(u"programs/2011-4-11"_s); }

    TempDataFolder data;
    CliRunner runner;
};

TEST_F(CliUpdate, AServedWeekIsInstalledLoadedAndOnTheAir) {
    const ScheduleServerProcess server;
    ASSERT_FALSE(server.url().isEmpty()) << server.errorText().toStdString();

    const CliRun run = update(server.url());
    ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
    EXPECT_TRUE(QFileInfo(weekFolder() + u"/01.txt"_s).isFile());
    EXPECT_EQ(QDir(weekFolder()).entryList(QDir::Files).size(), 93);
    EXPECT_EQ(run.outLines().value(0), u"installed the week 2011-4-11"_s);
    // Plain status lines (stderr is no terminal here), the download's last percentage among them.
    const QStringList status = run.errText().trimmed().split(u'\n');
    EXPECT_EQ(status.first(), u"请稍候..."_s);
    EXPECT_TRUE(status.contains(u"正在获取节目信息(100%)..."_s)) << run.errText().toStdString();
    EXPECT_EQ(status.last(), u"正在载入节目信息，请稍候..."_s);
    EXPECT_FALSE(status.contains(failureText));

    const CliRun now = cli({u"--json"_s, u"now"_s});
    ASSERT_EQ(now.exitCode, 0);
    EXPECT_EQ(now.json().array().size(), 93);

    // The same week again: the store keeps what it has, and that is no failure.
    const CliRun second = cli({u"--json"_s, u"update"_s, u"--url"_s, server.url(), u"--proxy"_s, QString()});
    ASSERT_EQ(second.exitCode, 0) << second.errText().toStdString();
    const QJsonObject result = second.json().object();
    EXPECT_EQ(result[u"installed"_s].toArray().size(), 0);
    EXPECT_EQ(result[u"week"_s], u"2011-4-11"_s);
    EXPECT_EQ(result[u"current"_s], true);
}

struct FailingCase {
    const char* name;
    QStringList faults;       // server options; {"closed"}: no server at all
    const char16_t* lastLine; // empty: the failure text
};

class CliUpdateFails : public CliUpdate, public ::testing::WithParamInterface<FailingCase> {};

TEST_P(CliUpdateFails, ExitOneAndNothingInstalled) {
    const FailingCase& c = GetParam();
    const bool closed = c.faults == QStringList{u"closed"_s};
    const ScheduleServerProcess server(closed ? QStringList() : c.faults);
    ASSERT_FALSE(server.url().isEmpty()) << server.errorText().toStdString();
    const CliRun run = update(closed ? ScheduleServerProcess::closedUrl() : server.url());
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty()) << run.outText().toStdString();
    const QString last = run.errText().trimmed().split(u'\n').last();
    const QString expected = QStringView(c.lastLine).isEmpty() ? failureText : QString::fromUtf16(c.lastLine);
    EXPECT_TRUE(last.contains(expected)) << run.errText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(weekFolder()));
}

INSTANTIATE_TEST_SUITE_P(Table, CliUpdateFails,
                         ::testing::Values(FailingCase{"broken_off", {u"--truncate-after"_s, u"40000"_s}, u""},
                                           FailingCase{"nothing_listening", {u"closed"_s}, u""},
                                           // The page arrives whole, but it is no archive: nothing to show afterwards.
                                           FailingCase{"not_found_page", {u"--not-found"_s}, u"no listings"}),
                         [](const ::testing::TestParamInfo<FailingCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(CliUpdate, ReloadOnlyUsesWhatIsInstalled) {
    const CliRun empty = cli({u"update"_s, u"--reload-only"_s});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_TRUE(empty.errText().contains(u"no listings"_s));

    ASSERT_TRUE(SampleWeekWriter(QDate(2011, 4, 11)).writeAll(weekFolder()));
    const CliRun run = cli({u"--json"_s, u"update"_s, u"--reload-only"_s});
    ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
    EXPECT_EQ(run.json().object()[u"week"_s], u"2011-4-11"_s);
    EXPECT_FALSE(run.errText().contains(u"正在连接服务器"_s));
}

} // namespace
