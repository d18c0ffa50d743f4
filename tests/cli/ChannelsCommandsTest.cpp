// Channels beyond the catalog and favourites, as a user runs them: import --add-channels on a
// small guide and on the real one, favourites, now and search --favourites, rules of the
// favourites, and a channel whose file has no programme.
#include "CliRunner.h"

#include "support/TempDataFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;
using qarlin::test::CliRun;
using qarlin::test::CliRunner;
using qarlin::test::fixturePath;
using qarlin::test::readFile;
using qarlin::test::TempDataFolder;

namespace {

// Runs share two stores: the data folder holds the listings, and the runner's settings folder
// holds channels.ini. Both are members, so each test starts with its own pair.
class CliChannels : public ::testing::Test {
protected:
    CliChannels() { m_map = m_data.write(u"empty-map.ini"_s, "# none\n"); }

    // The default clock is a Monday evening in the week that the small guide fills. Tests pass
    // another time where the answer depends on it.
    CliRun cli(const QStringList& arguments, const QString& now = u"2026-07-13 19:40"_s) const {
        return m_runner.run(
            QStringList{u"--data-dir"_s, m_data.path(), u"--tz"_s, u"Asia/Shanghai"_s, u"--now"_s, now} + arguments);
    }
    CliRun import(const QString& guide, const QStringList& options) const {
        return cli(QStringList{u"--json"_s, u"import"_s, guide, u"--map"_s, m_map} + options);
    }
    // channels.ini lies beside the settings file, not in the data folder, so its path comes from
    // the runner.
    QString channelFile() const { return QFileInfo(m_runner.settingsFile()).path() + u"/channels.ini"_s; }
    // channel → title on the air, from `now --json`.
    QHash<QString, QString> onAir(const CliRun& now) const {
        // Looking up a channel without a row gives an empty string, so a missing channel fails the
        // comparison of titles. The hash loses the order of rows; channelsOf keeps it.
        QHash<QString, QString> titles;
        for (const QJsonValue& row : now.json().array())
            titles.insert(row[u"channel"_s].toString(), row[u"title"_s].toString());
        return titles;
    }
    QStringList channelsOf(const CliRun& now) const {
        QStringList names;
        for (const QJsonValue& row : now.json().array())
            names.append(row[u"channel"_s].toString());
        return names;
    }

    CliRunner m_runner;
    TempDataFolder m_data;
    QString m_map;
    const QString m_guide = fixturePath(u"xmltv/more-channels-guide.xml"_s);
};

TEST_F(CliChannels, AddChannelsTakesTheUnmatchedChannelsOnceAndFillsThem) {
    const CliRun run = import(m_guide, {u"--add-channels"_s});
    ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
    const QJsonObject report = run.json().object();
    // "东方卫视 HD" is 东方卫视; a bracketed name is refused; a channel without programmes, an
    // ambiguous one and a catalog one are not added.
    EXPECT_EQ(report[u"added"_s].toArray(), (QJsonArray{u"东方卫视"_s, u"CCTV-5+"_s, u"深圳卫视"_s}));
    ASSERT_EQ(report[u"notAdded"_s].toArray().size(), 1);
    EXPECT_TRUE(report[u"notAdded"_s][0].toString().startsWith(u"[特别]频道: "_s));
    // An ambiguous guide name is not added but reported under the channel it comes near, here
    // CCTV4 under CCTV-4（亚洲）.
    EXPECT_EQ(report[u"nearest"_s][u"CCTV-4（亚洲）"_s].toArray(), QJsonArray{u"CCTV4"_s});
    // section(…, 2) drops the first two lines and keeps all the rest, so a fourth channel or a
    // different numbering would fail here.
    EXPECT_EQ(QString::fromUtf8(readFile(channelFile())).section(u'\n', 2),
              u"1 = 东方卫视\n2 = CCTV-5+\n3 = 深圳卫视\n"_s);
    // Files named by number, never by the guide's text.
    const QString week = m_data.filePath(u"programs/2026-7-13/"_s);
    // The 1 in more-1.txt is the number that channels.ini gives 东方卫视. The week's folder is named
    // after its Monday, without zero padding.
    EXPECT_TRUE(QFile::exists(week + u"more-1.txt"_s));
    EXPECT_TRUE(QFile::exists(week + u"01.txt"_s));

    // --tz is given a second time, after the command word, on top of the one cli() puts in front,
    // and the run must still succeed.
    const CliRun now = cli({u"--json"_s, u"now"_s, u"--tz"_s, u"Asia/Shanghai"_s});
    ASSERT_EQ(now.exitCode, 0) << now.errText().toStdString();
    // CCTV-1 comes first, then the added channels in the order of their numbers in channels.ini.
    EXPECT_EQ(channelsOf(now), (QStringList{u"CCTV-1"_s, u"东方卫视"_s, u"CCTV-5+"_s, u"深圳卫视"_s}));
    EXPECT_EQ(onAir(now).value(u"东方卫视"_s), u"东方新闻"_s);

    // A second run adds nothing: they are channels now.
    const CliRun again = import(m_guide, {u"--add-channels"_s});
    ASSERT_EQ(again.exitCode, 0) << again.errText().toStdString();
    EXPECT_EQ(again.json()[u"added"_s].toArray(), QJsonArray{});
}

TEST_F(CliChannels, ChannelOptionAddsOnlyTheNamedInTheirOrderAndRefusesAnUnknownOne) {
    // One name that can't be added refuses the whole request: 深圳卫视 is valid and is taken in the
    // next import, yet here not even it is written.
    const CliRun unknown = import(m_guide, {u"--channel"_s, u"深圳卫视"_s, u"--channel"_s, u"CCTV-1"_s});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.errText().contains(u"\"CCTV-1\""_s)) << unknown.errText().toStdString();
    EXPECT_FALSE(QFile::exists(channelFile())) << "nothing written";

    // The user's spelling names the channel; the guide's "CCTV-5+" is matched to it.
    const CliRun run = import(m_guide, {u"--channel"_s, u"深圳卫视"_s, u"--channel"_s, u"cctv 5+"_s});
    ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
    // The order is that of the options. With --add-channels the same guide puts CCTV-5+ ahead of
    // 深圳卫视.
    EXPECT_EQ(run.json()[u"added"_s].toArray(), (QJsonArray{u"深圳卫视"_s, u"cctv 5+"_s}));
    EXPECT_EQ(onAir(cli({u"--json"_s, u"now"_s})).value(u"cctv 5+"_s), u"NBA常规赛"_s);
}

TEST_F(CliChannels, BadLinesOfTheChannelFileAreSaidAndKeepImportFromWritingIt) {
    // QFile creates the file but not its folder, which may not exist before the first run has
    // written settings.
    QDir().mkpath(QFileInfo(channelFile()).path());
    QFile file(channelFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("1 = 湖南卫视\n2 = 东方卫视\n");
    file.close();
    const CliRun run = import(m_guide, {u"--add-channels"_s});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.errText().contains(u"line 1: \"湖南卫视\" is a catalog channel"_s)) << run.errText().toStdString();
    EXPECT_EQ(readFile(channelFile()), "1 = 湖南卫视\n2 = 东方卫视\n");
}

TEST_F(CliChannels, FavouritesLimitNowSearchAndRules) {
    ASSERT_EQ(import(m_guide, {u"--add-channels"_s}).exitCode, 0);
    // With no favourites chosen, --favourites is an error with exit code 1, not an empty list.
    const CliRun none = cli({u"now"_s, u"--favourites"_s});
    EXPECT_EQ(none.exitCode, 1);

    const CliRun added = cli({u"--json"_s, u"favourites"_s, u"add"_s, u"深圳卫视"_s, u"cctv-1"_s});
    ASSERT_EQ(added.exitCode, 0) << added.errText().toStdString();
    // The names were given as 深圳卫视, cctv-1. They come back in the order of the channel list, and
    // cctv-1 in the catalog's spelling.
    EXPECT_EQ(added.json().array(), (QJsonArray{u"CCTV-1"_s, u"深圳卫视"_s})) << "walk order";
    EXPECT_EQ(cli({u"favourites"_s, u"add"_s, u"无此频道"_s}).exitCode, 1);

    EXPECT_EQ(channelsOf(cli({u"--json"_s, u"now"_s, u"--favourites"_s})), (QStringList{u"CCTV-1"_s, u"深圳卫视"_s}));
    const CliRun search = cli({u"--json"_s, u"search"_s, u"新闻"_s, u"--favourites"_s});
    ASSERT_EQ(search.exitCode, 0) << search.errText().toStdString();
    QStringList hits;
    for (const QJsonValue& row : search.json().array())
        hits.append(row[u"channel"_s].toString() + u' ' + row[u"title"_s].toString());
    // 东方新闻 on 东方卫视 contains the search word too, but that channel is no favourite. The hits don't
    // follow the channel order that now and favourites use.
    EXPECT_EQ(hits, (QStringList{u"深圳卫视 深圳新闻"_s, u"CCTV-1 新闻联播"_s}));

    // A rule of the favourites books their rows only, after the favourites changed too.
    const CliRun rule =
        cli({u"rules"_s, u"add"_s, u"收藏"_s, u"--program"_s, u"新闻"_s, u"--channel"_s, u"[收藏频道]"_s},
            u"2026-07-13 12:00"_s);
    ASSERT_EQ(rule.exitCode, 0) << rule.errText().toStdString();
    // Runs the command afresh at each call, so the second call sees the changed favourites. It
    // asks at noon, the time at which the rule was added, not at the default 19:40.
    const auto booked = [&] {
        QStringList rows;
        for (const QJsonValue& row : cli({u"--json"_s, u"booked"_s}, u"2026-07-13 12:00"_s).json()[u"rows"_s].toArray())
            rows.append(row[u"channel"_s].toString());
        return rows;
    };
    EXPECT_EQ(booked(), (QStringList{u"CCTV-1"_s, u"深圳卫视"_s}));
    // The rule itself is not touched between the two calls, so the shorter result shows that
    // [收藏频道] stands for the favourites of the moment, not for a list fixed when the rule was
    // added.
    ASSERT_EQ(cli({u"favourites"_s, u"remove"_s, u"CCTV-1"_s}).exitCode, 0);
    EXPECT_EQ(booked(), QStringList{u"深圳卫视"_s});
}

TEST_F(CliChannels, ListingsSaysOnStderrThatAChannelHasNoProgramme) {
    ASSERT_EQ(import(m_guide, {}).exitCode, 0);
    // A channel without programmes is a notice and not a failure: the exit code stays 0. CCTV-1,
    // which the guide does fill, is the counter-check that the notice is not printed for every
    // channel.
    const CliRun empty = cli({u"listings"_s, u"CCTV-2"_s});
    ASSERT_EQ(empty.exitCode, 0) << empty.errText().toStdString();
    EXPECT_TRUE(empty.errText().contains(u"CCTV-2 has no programme"_s)) << empty.errText().toStdString();
    const CliRun fed = cli({u"listings"_s, u"CCTV-1"_s});
    EXPECT_FALSE(fed.errText().contains(u"no programme"_s)) << fed.errText().toStdString();
}

// The real guide (../shared/realdata/SOURCES.md), when it is there.
TEST_F(CliChannels, RealGuideChannelsBeyondTheCatalogGetRows) {
    const QString guide = qarlin::test::realDataPath(u"xmltv/epg-880824.xml.gz"_s);
    // The guide is optional data, so a checkout without it skips the test instead of failing.
    if (!QFile::exists(guide))
        GTEST_SKIP() << guide.toStdString() << " is not there";
    const CliRun run = import(guide, {u"--channel"_s, u"东方卫视"_s, u"--channel"_s, u"CCTV-17"_s});
    ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
    EXPECT_EQ(run.json()[u"added"_s].toArray(), (QJsonArray{u"东方卫视"_s, u"CCTV-17"_s}));

    struct OnAir {
        const char16_t* channel;
        const char16_t* at;
        const char16_t* title; // as the guide gives it (zgrep of the file)
    };
    for (const OnAir& expected : {OnAir{u"东方卫视", u"2026-07-15 20:10", u"翘楚(18)"},
                                  OnAir{u"CCTV-17", u"2026-07-15 20:10", u"亲爱的孩子们(25)"}}) {
        // The import ran with the clock on Monday the 13th, while the question is put for
        // Wednesday the 15th, so the rows must have been stored for later days of the week too.
        const CliRun now = cli({u"--json"_s, u"now"_s}, QString::fromUtf16(expected.at));
        EXPECT_EQ(onAir(now).value(QString::fromUtf16(expected.channel)), QString::fromUtf16(expected.title))
            << QString::fromUtf16(expected.channel).toStdString() << ' '
            << QString::fromUtf16(expected.at).toStdString();
    }
}

} // namespace
