// update with an XMLTV listings source (XmltvSource): the guide is imported in place of the
// archive, in the zone the listings are read in, and a failure says what went wrong.
#include "CliRunner.h"
#include "LoopbackHttpServer.h"

#include "support/TempDataFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>

using namespace Qt::StringLiterals;
using qarlin::test::CliRun;
using qarlin::test::CliRunner;
using qarlin::test::fixturePath;
using qarlin::test::HttpReply;
using qarlin::test::LoopbackHttpServer;
using qarlin::test::TempDataFolder;

namespace {

class CliXmltvSource : public ::testing::Test {
protected:
    void setSource(const QString& source) const {
        QSettings file(runner.settingsFile(), QSettings::IniFormat);
        file.setValue(u"XmltvSource"_s, source);
    }
    CliRun run(const QString& zone, const QStringList& command) const {
        return runner.run(
            QStringList{u"--data-dir"_s, data.path(), u"--tz"_s, zone, u"--now"_s, u"2026-07-13 20:30"_s} + command);
    }
    // "channel title start" of every row on the air.
    QStringList onAir(const QString& zone) const {
        QStringList rows;
        for (const QJsonValue& row : run(zone, {u"--json"_s, u"now"_s}).json().array())
            rows.append(row.toObject().value(u"channel"_s).toString() + u' ' +
                        row.toObject().value(u"title"_s).toString() + u' ' +
                        row.toObject().value(u"startIso"_s).toString());
        return rows;
    }

    const CliRunner runner;
    const TempDataFolder data;
};

// The guide's file is imported in the zone in use; read in another zone, now warns once and says
// how to mend it, and the next update writes the week again in that zone.
TEST_F(CliXmltvSource, UpdateImportsTheGuideAndAnotherZoneIsToldAndMended) {
    setSource(fixturePath(u"xmltv/small-guide.xml"_s));
    const CliRun update = run(u"Asia/Shanghai"_s, {u"update"_s});
    ASSERT_EQ(update.exitCode, 0) << update.errText().toStdString();
    EXPECT_TRUE(update.outText().contains(u"installed the week 2026-7-6, 2026-7-13"_s))
        << update.outText().toStdString();
    EXPECT_EQ(onAir(u"Asia/Shanghai"_s).value(0), u"CCTV-1 新闻联播 2026-07-13T19:00:00+08:00"_s);

    // Read in Berlin, the rows written for Shanghai's clock start six hours late.
    EXPECT_EQ(onAir(u"Europe/Berlin"_s).value(0), u"CCTV-1 新闻联播 2026-07-13T19:00:00+02:00"_s);
    const CliRun abroad = run(u"Europe/Berlin"_s, {u"now"_s});
    EXPECT_EQ(abroad.errText().count(u"was imported with its times written in Asia/Shanghai"_s), 1)
        << abroad.errText().toStdString();
    EXPECT_TRUE(abroad.errText().contains(u"qarlin-cli update imports the guide again in Europe/Berlin"_s));

    const CliRun mended = run(u"Europe/Berlin"_s, {u"update"_s});
    ASSERT_EQ(mended.exitCode, 0) << mended.errText().toStdString();
    const CliRun after = run(u"Europe/Berlin"_s, {u"now"_s});
    EXPECT_FALSE(after.errText().contains(u"warning"_s)) << after.errText().toStdString();
    EXPECT_EQ(onAir(u"Europe/Berlin"_s).value(0), u"CCTV-1 新闻联播 2026-07-13T13:00:00+02:00"_s);
}

// Without a guide source the warning names the import that mends the week, and listings warn too.
TEST_F(CliXmltvSource, AnImportedWeekInAnotherZoneSaysWhichImportMendsIt) {
    const QString guide = fixturePath(u"xmltv/small-guide.xml"_s);
    const QString map = data.write(u"map.ini"_s, "");
    ASSERT_EQ(run(u"Asia/Shanghai"_s, {u"import"_s, guide, u"--map"_s, map}).exitCode, 0);
    const QString mend = u"import its guide again (qarlin-cli import "_s + guide + u") to read it in Europe/Berlin"_s;
    for (const QStringList& command : {QStringList{u"now"_s}, QStringList{u"listings"_s, u"CCTV-1"_s}}) {
        const CliRun abroad = run(u"Europe/Berlin"_s, command);
        EXPECT_EQ(abroad.exitCode, 0) << abroad.errText().toStdString();
        EXPECT_EQ(abroad.errText().count(mend), 1) << abroad.errText().toStdString();
    }
    EXPECT_FALSE(run(u"Asia/Shanghai"_s, {u"now"_s}).errText().contains(u"warning"_s));
}

// What update tells after the designed sentence when the guide does not become listings.
struct SourceFailure {
    const char* name;
    enum class Where { Closed, NotFound, BrokenFile, NoChannel } where;
    const char16_t* told;
};

void PrintTo(const SourceFailure& c, std::ostream* os) {
    *os << c.name;
}

class CliXmltvSourceFails : public CliXmltvSource, public ::testing::WithParamInterface<SourceFailure> {};

TEST_P(CliXmltvSourceFails, WithTheCause) {
    HttpReply notFound;
    notFound.status = "404 Not Found";
    notFound.body = "<html>gone</html>";
    const LoopbackHttpServer server(notFound, 2);
    switch (GetParam().where) {
    case SourceFailure::Where::Closed:
        setSource(u"http://127.0.0.1:1/guide.xml"_s);
        break;
    case SourceFailure::Where::NotFound:
        setSource(server.url(u"/guide.xml"_s));
        break;
    case SourceFailure::Where::BrokenFile:
        setSource(data.write(u"broken.xml"_s, "<tv>\n<programme start=\"soon\" channel=\"a\"/></tv>"));
        break;
    case SourceFailure::Where::NoChannel:
        setSource(data.write(u"other.xml"_s, "<tv><channel id=\"x\"><display-name>Nowhere TV</display-name>"
                                             "</channel><programme start=\"20260713190000 +0800\" channel=\"x\">"
                                             "<title>t</title></programme></tv>"));
        break;
    }
    const CliRun update = run(u"Asia/Shanghai"_s, {u"update"_s, u"--proxy"_s, u""_s});
    EXPECT_EQ(update.exitCode, 1);
    EXPECT_TRUE(update.errText().contains(u"更新节目失败，请检查网络连接是否正确并重试！"_s))
        << update.errText().toStdString();
    EXPECT_TRUE(update.errText().contains(QString::fromUtf16(GetParam().told))) << update.errText().toStdString();
    EXPECT_FALSE(QFile::exists(data.filePath(u"programs/2026-7-13"_s)));
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliXmltvSourceFails,
    ::testing::Values(SourceFailure{"NothingListens", SourceFailure::Where::Closed, u"127.0.0.1:1"},
                      SourceFailure{"NotFound", SourceFailure::Where::NotFound, u"404"},
                      SourceFailure{"BrokenGuide", SourceFailure::Where::BrokenFile,
                                    u"The guide was not installed: cannot import"},
                      SourceFailure{"NoCatalogChannel", SourceFailure::Where::NoChannel, u"maps to a catalog channel"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
