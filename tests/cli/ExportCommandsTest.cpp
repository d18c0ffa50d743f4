// export --xmltv and booked --ical on a week imported from a small XMLTV guide.
#include "CliRunner.h"

#include "core/xmltv/XmltvReader.h"
#include "support/TempDataFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QByteArrayList>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTimeZone>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <tuple>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using qarlin::test::CliRun;
using qarlin::test::CliRunner;
using qarlin::test::fixturePath;
using qarlin::test::readFile;
using qarlin::test::TempDataFolder;

namespace {

// Keeps what the reader hands over, in the order of the file. The vectors only grow, so a second
// file needs a Collect of its own or its programmes would mix with the first one's.
class Collect final : public qarlin::XmltvSink {
public:
    void channel(const qarlin::XmltvChannel& channel) override { channels.push_back(channel); }
    bool programme(qarlin::XmltvProgramme&& programme) override {
        programmes.push_back(std::move(programme));
        return true;
    }
    std::vector<qarlin::XmltvChannel> channels;
    std::vector<qarlin::XmltvProgramme> programmes;
};

class CliExport : public ::testing::Test {
protected:
    // Each test starts from a fresh data folder with the small guide imported. The import is
    // asserted, because without a week every later check would fail for the wrong reason; a fatal
    // failure here also keeps the test body from running.
    void SetUp() override {
        // The path is kept because a test that imports an export into a second folder has to use
        // the same map.
        m_map = m_data.write(u"empty-map.ini"_s, "");
        const CliRun run = cli(m_data, {u"import"_s, fixturePath(u"xmltv/small-guide.xml"_s), u"--map"_s, m_map});
        ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
    }
    // Time zone and clock are fixed, so the results depend neither on the machine nor on the day.
    // Noon on Monday 2026-07-13 is the default; tests of `now` pass their own moment.
    CliRun cli(const TempDataFolder& data, const QStringList& arguments,
               const QString& now = u"2026-07-13 12:00"_s) const {
        return m_runner.run(QStringList{u"--data-dir"_s, data.path(), u"--tz"_s, u"Asia/Shanghai"_s, u"--now"_s, now} +
                            arguments);
    }
    // Every call writes to the same path, so a test must read one export before it asks for the
    // next. The status is checked with EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    QString exported(const QStringList& extra = {}) const {
        const QString path = m_data.filePath(u"export.xml"_s);
        const CliRun run = cli(m_data, QStringList{u"export"_s, u"--xmltv"_s, u"-o"_s, path} + extra);
        EXPECT_EQ(run.exitCode, 0) << run.errText().toStdString();
        return path;
    }
    // iCalendar folds a long line with CRLF and a space. The folds have to go before the split, or
    // one property would be spread over several entries; trimming then takes the CR off each line.
    static QByteArrayList unfoldedLines(const QByteArray& text) {
        QByteArray joined = text;
        joined.replace("\r\n ", "");
        QByteArrayList lines = joined.split('\n');
        for (QByteArray& line : lines)
            line = line.trimmed();
        return lines;
    }

    CliRunner m_runner;
    TempDataFolder m_data;
    QString m_map;
};

// Expected times are written as seconds added to this: 10 * 60 is 00:10 on Monday, and 86400 + 8 *
// 3600 + 30 * 60 + 15 is Tuesday at 08:30:15.
constexpr qint64 monday0000 = 1783872000; // 2026-07-13 00:00 +0800

TEST_F(CliExport, XmltvOfTheWeekReadsBackWithStartsStopsAndTitles) {
    Collect guide;
    qarlin::XmltvReader reader;
    // exported() runs the command and returns its path, so this line covers both the writing and
    // the reading back.
    ASSERT_TRUE(reader.readFile(exported(), guide)) << reader.errorText().toStdString();
    ASSERT_EQ(guide.channels.size(), 4U); // CCTV-1, CCTV-5, CCTV-高清, 湖南卫视 in catalog order
    EXPECT_EQ(guide.channels[0].id, u"1.qarlin"_s);
    EXPECT_EQ(guide.channels[0].displayNames, QStringList{u"CCTV-1"_s});
    // A missing stop becomes -1, so that "no stop" can be compared like a time.
    std::vector<std::tuple<QString, qint64, qint64>> cctv1;
    for (const qarlin::XmltvProgramme& programme : guide.programmes)
        if (programme.channel == u"1.qarlin")
            cctv1.emplace_back(programme.title, programme.start, programme.stop.value_or(-1));
    // The vector is compared with its order, so CCTV-1's programmes must come out by start. The 15
    // seconds in the last row must survive as well.
    const std::vector<std::tuple<QString, qint64, qint64>> expected = {
        {u"午夜 新闻 第二行"_s, monday0000 + 10 * 60, monday0000 + 3600}, // the guide's stop
        {u"晚间<特别>节目"_s, monday0000 + 18 * 3600, monday0000 + 19 * 3600},
        {u"新闻联播"_s, monday0000 + 19 * 3600, -1}, // last of its day
        {u"朝闻天下"_s, monday0000 + 86400 + 8 * 3600 + 30 * 60 + 15, -1}};
    EXPECT_EQ(cctv1, expected);
    // The details go back out as they came in.
    const auto news = std::find_if(guide.programmes.begin(), guide.programmes.end(),
                                   [](const qarlin::XmltvProgramme& p) { return p.title == u"新闻联播"; });
    // The iterator is used below, so a missing programme has to end the test here.
    ASSERT_NE(news, guide.programmes.end());
    // The two structs are compared whole: a field not filled in here must still have its default
    // value after the round trip.
    qarlin::ProgramDetails details;
    details.subTitle = u"第 1 集"_s;
    details.description = u"国内外要闻。第二句"_s;
    details.categories = {u"新闻"_s, u"News"_s};
    details.episodeSystem = u"xmltv_ns"_s;
    details.episode = u"0.0."_s;
    details.ratingSystem = u"CN"_s;
    details.rating = u"G"_s;
    EXPECT_EQ(news->details, details);

    // Another week by its key.
    Collect earlier;
    // A week is named by its Monday, here written without leading zeros.
    ASSERT_TRUE(reader.readFile(exported({u"--week"_s, u"2026-7-6"_s}), earlier));
    ASSERT_EQ(earlier.programmes.size(), 1U);
    EXPECT_EQ(earlier.programmes[0].title, u"深夜电影"_s);
    // 2026-7-7 is a Tuesday and so no key of a week, which is a usage error (2). 2026-7-20 is a
    // Monday but has no week to export, which is a plain failure (1). Without --xmltv the command
    // is incomplete (2).
    EXPECT_EQ(cli(m_data, {u"export"_s, u"--xmltv"_s, u"--week"_s, u"2026-7-7"_s}).exitCode, 2);
    EXPECT_EQ(cli(m_data, {u"export"_s, u"--xmltv"_s, u"--week"_s, u"2026-7-20"_s}).exitCode, 1);
    EXPECT_EQ(cli(m_data, {u"export"_s}).exitCode, 2);
    // Nothing installed: no guide, and a failure.
    const TempDataFolder empty;
    const CliRun none = cli(empty, {u"export"_s, u"--xmltv"_s, u"-o"_s, empty.filePath(u"x.xml"_s)});
    EXPECT_EQ(none.exitCode, 1);
    // A failed export must not leave an empty or half-written file under the name it was given.
    EXPECT_FALSE(QFile::exists(empty.filePath(u"x.xml"_s)));
}

// Goes from one data folder through the XML into a second one and compares what `now` says in
// both. Comparing the JSON of the command, and not the files, allows for differences in storage
// that a user would not see.
TEST_F(CliExport, ExportImportedElsewhereShowsTheSameProgrammesOnTheAir) {
    const QString path = exported();
    const TempDataFolder other;
    const CliRun run = cli(other, {u"import"_s, path, u"--map"_s, m_map});
    ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
    // The moments fall inside a programme with its own stop, inside one that ends at the next row,
    // after the start of Monday's last row on CCTV-1, after Tuesday's first and on a day past the
    // last row.
    for (const QString& at : {u"2026-07-13 00:30"_s, u"2026-07-13 18:30"_s, u"2026-07-13 23:00"_s,
                              u"2026-07-14 09:00"_s, u"2026-07-15 21:00"_s}) {
        const CliRun here = cli(m_data, {u"--json"_s, u"now"_s}, at);
        const CliRun there = cli(other, {u"--json"_s, u"now"_s}, at);
        // Two empty answers, or two that are not JSON, would compare equal, so one side must show
        // something.
        EXPECT_FALSE(here.json().array().isEmpty()) << at.toStdString();
        EXPECT_EQ(here.json(), there.json()) << at.toStdString();
    }
}

TEST_F(CliExport, ExportPassesXmltvsOwnValidator) {
    // tv_validate_file (xmltv-util), else xmllint against XMLTV's DTD (QARLIN_XMLTV_DTD or the
    // one xmltv-util installs).
    const QString validator = QStandardPaths::findExecutable(u"tv_validate_file"_s);
    // Looked up even when the first tool exists, but used only when it does not. The DTD is needed
    // for this way, so its file is checked too.
    const QString xmllint = QStandardPaths::findExecutable(u"xmllint"_s);
    QString dtd = qEnvironmentVariable("QARLIN_XMLTV_DTD", u"/usr/share/xmltv/xmltv.dtd"_s);
    // exported() is called inside the two branches that have a tool, so a skipped test does not
    // run the export for nothing.
    QStringList command;
    if (!validator.isEmpty())
        command = {validator, exported()};
    else if (!xmllint.isEmpty() && QFile::exists(dtd))
        command = {xmllint, u"--noout"_s, u"--dtdvalid"_s, dtd, exported()};
    else
        GTEST_SKIP() << "neither tv_validate_file nor XMLTV's DTD (xmltv-util) is installed";
    QProcess process;
    // XMLTV's tools fetch the DTD from the network unless told where the installed copy is.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XMLTV_SUPPLEMENT"_s, QFileInfo(dtd).absolutePath());
    process.setProcessEnvironment(environment);
    // start() takes the argument list by reference and so sees it after takeFirst() has removed
    // the program, whichever argument is evaluated first.
    process.start(command.takeFirst(), command);
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardOutput().toStdString()
                                     << process.readAllStandardError().toStdString();
}

// XMLTV's own tools (xmltv-util) read the export. Where they are missing the check is skipped,
// except in CI, where they are installed and their absence is a broken setup.
class CliExportXmltvTools : public CliExport {
protected:
    // The failure on CI does not end the function: the empty path is still returned and the caller
    // takes its way out by skipping. The recorded failure keeps the test failed all the same.
    static QString xmltvTool(const QString& name) {
        const QString program = QStandardPaths::findExecutable(name);
        if (program.isEmpty() && qEnvironmentVariable("CI") == u"true")
            ADD_FAILURE() << name.toStdString() << " (xmltv-util) is not installed on this CI machine";
        return program;
    }
    // Runs an XMLTV tool with the installed DTD (they fetch it from the network otherwise).
    static void runTool(const QString& program, const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XMLTV_SUPPLEMENT"_s, u"/usr/share/xmltv"_s);
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        ASSERT_TRUE(process.waitForFinished(60000)) << program.toStdString();
        // Comes before the exit code, which means nothing for a process that crashed.
        ASSERT_EQ(process.exitStatus(), QProcess::NormalExit);
        ASSERT_EQ(process.exitCode(), 0) << program.toStdString() << ": "
                                         << process.readAllStandardError().toStdString();
    }
};

// (channel id, display name, start, title) of one programme on the air.
using OnAir = std::tuple<QString, QString, qint64, QString>;

// Compares two independent answers to "what is on the air": tv_grep on the sorted export and the
// `now` command on the data folder. Rows of `now` are split by whether the sorted file gives them
// a stop. Those with one must match tv_grep exactly, and the others are checked against a list of
// their own.
TEST_F(CliExportXmltvTools, TvGrepOnTheExportAgreesWithNow) {
    const QString grep = xmltvTool(u"tv_grep"_s);
    const QString sort = xmltvTool(u"tv_sort"_s);
    if (grep.isEmpty() || sort.isEmpty())
        GTEST_SKIP() << "tv_grep or tv_sort (xmltv-util) is not installed";
    // The last row of a day has no stop in the export; tv_sort adds the next row's start as XMLTV
    // readers expect, so tv_grep sees such a row on the air until the channel's next programme,
    // as `now` does. Only a channel's very last programme stays without a stop.
    const QString sorted = m_data.filePath(u"sorted.xml"_s);
    ASSERT_NO_FATAL_FAILURE(runTool(sort, {u"--output"_s, sorted, exported()}));
    Collect guide;
    qarlin::XmltvReader reader;
    ASSERT_TRUE(reader.readFile(sorted, guide)) << reader.errorText().toStdString();
    // `now` names channels by display name and the XML by id, so maps in both directions are
    // needed to build equal tuples. That is why a channel must have exactly one display name here.
    std::map<QString, QString> idOfName;
    std::map<QString, QString> nameOfId;
    for (const qarlin::XmltvChannel& channel : guide.channels) {
        ASSERT_EQ(channel.displayNames.size(), 1);
        idOfName[channel.displayNames.front()] = channel.id;
        nameOfId[channel.id] = channel.displayNames.front();
    }
    // Filled from the sorted file and not from the raw export, so it holds the programmes tv_sort
    // could not give a stop either. Channel and start together identify a row.
    std::set<std::pair<QString, qint64>> withoutStop;
    for (const qarlin::XmltvProgramme& programme : guide.programmes)
        if (!programme.stop)
            withoutStop.emplace(programme.channel, programme.start);

    const QTimeZone zone("Asia/Shanghai");
    // At 21:00 on Monday, for example, 新闻联播 has a stop from Tuesday's 08:30:15 row and is found by
    // both, while 歌手 has no later row and appears in `now` alone. At 08:30 on Tuesday 新闻联播 still
    // has 15 seconds to go.
    const struct {
        QString at;
        QStringList onAir;         // tv_grep and `now` alike
        QStringList lastOfChannel; // `now` only: no stop XMLTV could know, so tv_grep leaves it out
    } cases[] = {
        {u"2026-07-13 00:10"_s, {u"午夜 新闻 第二行"_s}, {}}, // a start is on the air
        {u"2026-07-13 00:59"_s, {u"午夜 新闻 第二行"_s}, {}},
        {u"2026-07-13 17:59"_s, {}, {}},                             // past the stop the guide gave it (01:00)
        {u"2026-07-13 18:00"_s, {u"晚间<特别>节目"_s}, {}},          // a stop is not
        {u"2026-07-13 20:30"_s, {u"天天向上"_s, u"新闻联播"_s}, {}}, // the day's last row, into the next day
        {u"2026-07-13 21:00"_s, {u"新闻联播"_s}, {u"歌手"_s}},
        {u"2026-07-14 08:30"_s, {u"新闻联播"_s}, {u"歌手"_s}},
        {u"2026-07-15 21:00"_s, {}, {u"朝闻天下"_s, u"歌手"_s, u"体育新闻"_s, u"高清节目"_s}},
    };
    const auto sortedTitles = [](const std::vector<OnAir>& programmes) {
        QStringList titles;
        for (const OnAir& programme : programmes)
            titles.append(std::get<3>(programme));
        titles.sort();
        return titles;
    };
    const auto sortedList = [](QStringList titles) {
        titles.sort();
        return titles;
    };
    // Every round writes on-air.xml anew and reads it into a new Collect, so nothing carries over
    // from the round before.
    for (const auto& [at, onAir, lastOfChannel] : cases) {
        SCOPED_TRACE(at.toStdString());
        const QDateTime local(QDate::fromString(at.left(10), u"yyyy-MM-dd"_s),
                              QTime::fromString(at.mid(11), u"HH:mm"_s), zone);
        ASSERT_TRUE(local.isValid());
        // Written in UTC with its offset, so the tool's own time zone plays no part: 2026-07-13
        // 00:10 in Shanghai becomes 20260712161000 +0000.
        const QString when = local.toUTC().toString(u"yyyyMMddHHmmss +0000"_s);
        const QString onAirPath = m_data.filePath(u"on-air.xml"_s);
        // The same moment as both bounds narrows the range to that one instant.
        ASSERT_NO_FATAL_FAILURE(
            runTool(grep, {u"--on-after"_s, when, u"--on-before"_s, when, u"--output"_s, onAirPath, sorted}));
        Collect found;
        ASSERT_TRUE(reader.readFile(onAirPath, found)) << reader.errorText().toStdString();
        std::vector<OnAir> grepped;
        for (const qarlin::XmltvProgramme& programme : found.programmes)
            grepped.emplace_back(programme.channel, nameOfId[programme.channel], programme.start, programme.title);

        const CliRun run = cli(m_data, {u"--json"_s, u"now"_s}, at);
        ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
        std::vector<OnAir> shown;
        std::vector<OnAir> unended;
        for (const QJsonValue& value : run.json().array()) {
            const QJsonObject row = value.toObject();
            const QString name = row[u"channel"_s].toString();
            // Without this check, operator[] below would quietly add an empty id for an unknown
            // name.
            ASSERT_EQ(idOfName.count(name), 1U) << name.toStdString();
            const OnAir programme{idOfName[name], name, row[u"start"_s].toInteger(), row[u"title"_s].toString()};
            (withoutStop.count({idOfName[name], std::get<2>(programme)}) == 0 ? shown : unended).push_back(programme);
        }
        // The two sources need not list channels in the same order, so both are sorted before they
        // are compared.
        std::sort(grepped.begin(), grepped.end());
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(grepped, shown);
        // The comparison above would also pass if both sides were wrong in the same way; the
        // written titles rule that out.
        EXPECT_EQ(sortedTitles(grepped), sortedList(onAir));
        EXPECT_EQ(sortedTitles(unended), sortedList(lastOfChannel));
    }
}

struct ShowCase {
    const char* name;
    QStringList arguments;
    // Also decides how `lines` is read: 0 compares the whole of stdout, and another status looks
    // for the first entry in stderr.
    int exitCode;
    QStringList lines; // stdout, or a piece of the sentence on stderr when the run fails
};

void PrintTo(const ShowCase& c, std::ostream* os) {
    *os << c.name;
}

// The fixture is already a test class, so the parameter comes in through the interface alone;
// TestWithParam would bring in a second Test base.
class CliShowTable : public CliExport, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(CliShowTable, PrintsTheProgrammeWithItsDetails) {
    const ShowCase& c = GetParam();
    const CliRun run = cli(m_data, QStringList{u"show"_s} + c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.errText().toStdString();
    if (c.exitCode == 0)
        EXPECT_EQ(run.outLines(), c.lines);
    else
        EXPECT_TRUE(run.errText().contains(c.lines.value(0))) << run.errText().toStdString();
}

// A day can be given as a number, a Chinese name or a date, and a time finds its row by the
// minute: 08:30 finds 08:30:15. The end names its day only when that differs from the start's, and
// seconds show only when they are not zero, as in 周二 08:30:15. Input that cannot be read as a day
// or time gives 2; a readable one that matches nothing gives 1, with the nearest starts where the
// channel exists.
const ShowCase showCases[] = {
    {"EveryDetail",
     {u"CCTV-1"_s, u"1"_s, u"19:00"_s},
     0,
     {u"CCTV-1 周一 19:00-周二 08:30:15 新闻联播"_s, u"第 1 集"_s, u"category: 新闻, News"_s,
      u"episode: 0.0. (xmltv_ns)"_s, u"rating: G (CN)"_s, u"国内外要闻。第二句"_s}},
    // Its stop, from the guide, before the next row.
    {"StopAndDescription",
     {u"CCTV-1"_s, u"周一"_s, u"00:10"_s},
     0,
     {u"CCTV-1 周一 00:10-01:00 午夜 新闻 第二行"_s, u"ignored & skipped"_s}},
    // A stop after the next row's start gives way to that row.
    {"StopPastTheNextRow", {u"CCTV-1"_s, u"1"_s, u"18:00"_s}, 0, {u"CCTV-1 周一 18:00-19:00 晚间<特别>节目"_s}},
    {"NoDetailsUntilTheNextRow", {u"湖南卫视"_s, u"1"_s, u"20:00"_s}, 0, {u"湖南卫视 周一 20:00-21:00 天天向上"_s}},
    // The channel's last row without a stop has no known end.
    {"MinuteOfARowWithSeconds", {u"CCTV-1"_s, u"2"_s, u"08:30"_s}, 0, {u"CCTV-1 周二 08:30:15 朝闻天下"_s}},
    {"ADateOfAnotherWeek", {u"CCTV-1"_s, u"2026-07-12"_s, u"23:30"_s}, 0, {u"CCTV-1 周日 23:30-周一 00:10 深夜电影"_s}},
    {"NoSuchRow", {u"CCTV-1"_s, u"1"_s, u"19:30"_s}, 1, {u"the nearest are: 18:00"_s}},
    {"NotATime", {u"CCTV-1"_s, u"1"_s, u"evening"_s}, 2, {u"evening"_s}},
    {"NotADay", {u"CCTV-1"_s, u"someday"_s, u"19:00"_s}, 2, {u"someday"_s}},
    {"NoSuchChannel", {u"CCTV-99"_s, u"1"_s, u"19:00"_s}, 1, {u"CCTV-99"_s}},
};

INSTANTIATE_TEST_SUITE_P(Table, CliShowTable, ::testing::ValuesIn(showCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Times appear as epoch seconds and as ISO text with the zone's offset, so both forms are checked
// against the same stop: 3600 seconds after midnight is 01:00+08:00.
TEST_F(CliExport, ShowInJsonCarriesEveryField) {
    const CliRun run = cli(m_data, {u"--json"_s, u"show"_s, u"CCTV-1"_s, u"1"_s, u"00:10"_s});
    ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
    const QJsonObject row = run.json().object();
    EXPECT_EQ(row[u"channel"_s].toString(), u"CCTV-1"_s);
    EXPECT_EQ(row[u"day"_s].toInt(), 1);
    EXPECT_EQ(row[u"title"_s].toString(), u"午夜 新闻 第二行"_s);
    EXPECT_EQ(row[u"start"_s].toInteger(), monday0000 + 600);
    EXPECT_EQ(row[u"stop"_s].toInteger(), monday0000 + 3600);
    EXPECT_EQ(row[u"stopIso"_s].toString(), u"2026-07-13T01:00:00+08:00"_s);
    EXPECT_TRUE(row[u"stopKnown"_s].toBool());
    EXPECT_EQ(row[u"description"_s].toString(), u"ignored & skipped"_s);
    EXPECT_EQ(row[u"categories"_s].toArray(), QJsonArray());
    const CliRun news = cli(m_data, {u"--json"_s, u"show"_s, u"CCTV-1"_s, u"1"_s, u"19:00"_s});
    const QJsonObject newsRow = news.json().object();
    // No stop from the guide: it lasts until the channel's next row, the next morning.
    EXPECT_EQ(newsRow[u"stopIso"_s].toString(), u"2026-07-14T08:30:15+08:00"_s);
    // A stop is present either way, so this flag is what tells a reader whether the guide gave it
    // or it was worked out from the next row.
    EXPECT_FALSE(newsRow[u"stopKnown"_s].toBool());
    EXPECT_EQ(newsRow[u"categories"_s].toArray(), (QJsonArray{u"新闻"_s, u"News"_s}));
    EXPECT_EQ(newsRow[u"episode"_s].toString(), u"0.0."_s);
    EXPECT_EQ(newsRow[u"ratingSystem"_s].toString(), u"CN"_s);
}

class CliCalendar : public CliExport {
protected:
    // Gets two programmes booked in two ways: the user books Monday 19:00 on CCTV-1, and a rule
    // named 晚间 catches the 18:00 programme by 特别 in its title. The calendar is written last, so
    // that it holds both.
    void SetUp() override {
        CliExport::SetUp();
        ASSERT_EQ(cli(m_data, {u"book"_s, u"CCTV-1"_s, u"1"_s, u"19:00"_s}).exitCode, 0);
        ASSERT_EQ(cli(m_data, {u"rules"_s, u"add"_s, u"晚间"_s, u"--program"_s, u"特别"_s}).exitCode, 0);
        const CliRun run = cli(m_data, {u"booked"_s, u"--ical"_s, u"-o"_s, calendarPath()});
        ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
    }
    QString calendarPath() const { return m_data.filePath(u"booked.ics"_s); }
};

// Reads the file as text, so that it also checks the order and form of the lines, which a parser
// would hide.
TEST_F(CliCalendar, EveryBookedProgrammeIsOneEventWithExactTimes) {
    const QByteArray text = readFile(calendarPath());
    // The limit counts bytes and not characters, and a Chinese character takes three in UTF-8. It
    // is therefore checked on the raw lines, before they are unfolded.
    for (const QByteArray& raw : text.split('\n'))
        EXPECT_LE(raw.size(), 76) << raw.constData(); // 75 octets and the CR
    const QByteArrayList lines = unfoldedLines(text);
    EXPECT_EQ(lines.count("BEGIN:VEVENT"), 2);
    EXPECT_EQ(lines.count("BEGIN:VALARM"), 2);
    // The rule's row first: its end is the next row's start.
    const auto at = [&lines](const QByteArray& line) { return lines.indexOf(line); };
    // 18:00 in Shanghai is 10:00 UTC, and 19:00 is 11:00 UTC.
    const qsizetype rule = at("DTSTART:20260713T100000Z");
    const qsizetype user = at("DTSTART:20260713T110000Z");
    // indexOf() gives -1 for a missing line, and the offsets below would then point at unrelated
    // lines.
    ASSERT_GE(rule, 0);
    ASSERT_GE(user, 0);
    // The offsets count from DTSTART: 1 is the end, 2 the title, 3 the channel, 4 the category and
    // 5 the description, or the alarm where there is no description.
    EXPECT_EQ(lines.at(rule + 1), QByteArray("DTEND:20260713T110000Z"));
    EXPECT_EQ(lines.at(rule + 2), "SUMMARY:" + u"晚间<特别>节目"_s.toUtf8());
    EXPECT_EQ(lines.at(rule + 4), "CATEGORIES:" + u"晚间"_s.toUtf8());
    EXPECT_EQ(lines.at(rule + 5), "BEGIN:VALARM"); // the guide describes it no further
    // The last row of its day: half an hour.
    EXPECT_EQ(lines.at(user + 1), QByteArray("DTEND:20260713T113000Z"));
    EXPECT_EQ(lines.at(user + 3), "LOCATION:CCTV-1");
    // A booking by hand gets this fixed category, while one made by a rule carries the rule's
    // name, as in the event above.
    EXPECT_EQ(lines.at(user + 4), "CATEGORIES:" + u"预订"_s.toUtf8());
    // The doubled backslash puts a backslash and an n into the file, which is how iCalendar writes
    // a line break inside a value. It joins the sub-title and the description.
    EXPECT_EQ(lines.at(user + 5), "DESCRIPTION:" + u"第 1 集\\n国内外要闻。第二句"_s.toUtf8());
    // Built from the start in UTC and the channel, which together tell one event from another.
    EXPECT_TRUE(lines.contains("UID:20260713T110000Z-CCTV-1@qarlin"));
    // Without --ical, `booked` has nothing to put into a file, so -o is a usage error.
    EXPECT_EQ(cli(m_data, {u"booked"_s, u"-o"_s, calendarPath()}).exitCode, 2);
}

TEST_F(CliCalendar, ARealParserReadsTheSameEvents) {
    // The distribution's interpreter, where the packaged parser is, rather than whatever python3
    // comes first on the PATH.
    const QString python = QFile::exists(u"/usr/bin/python3"_s) ? u"/usr/bin/python3"_s : u"python3"_s;
    QProcess probe;
    // Importing the module is the whole test for it. An interpreter that cannot be started makes
    // waitForFinished() false and skips the test as well.
    probe.start(python, {u"-c"_s, u"import icalendar"_s});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        GTEST_SKIP() << "python3-icalendar is not installed";
    QProcess parse;
    // The path is passed as an argument and not pasted into the script, so it needs no quoting.
    // The file is opened as bytes, which leaves line ends and decoding to the parser.
    parse.start(python, {u"-c"_s,
                         u"import sys, icalendar\n"
                         u"cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())\n"
                         u"for e in cal.walk('VEVENT'):\n"
                         u"    print(e['UID'], e.decoded('DTSTART').isoformat(), e.decoded('DTEND').isoformat(),\n"
                         u"          str(e['SUMMARY']), str(e['LOCATION']), e['CATEGORIES'].cats[0],\n"
                         u"          len(e.walk('VALARM')), sep='|')\n"_s,
                         calendarPath()});
    ASSERT_TRUE(parse.waitForFinished(30000));
    ASSERT_EQ(parse.exitCode(), 0) << parse.readAllStandardError().toStdString();
    // Trimming removes the last line break, which would otherwise add an empty event to the list.
    const QStringList events = QString::fromUtf8(parse.readAllStandardOutput()).trimmed().split(u'\n');
    // The fields are UID, start, end, title, channel, first category and number of alarms. The
    // times come out in UTC, so the half hour given to the second event shows as 11:00 to 11:30.
    EXPECT_EQ(events, (QStringList{
                          u"20260713T100000Z-CCTV-1@qarlin|2026-07-13T10:00:00+00:00|2026-07-13T11:00:00+00:00|"
                          u"晚间<特别>节目|CCTV-1|晚间|1"_s,
                          u"20260713T110000Z-CCTV-1@qarlin|2026-07-13T11:00:00+00:00|2026-07-13T11:30:00+00:00|"
                          u"新闻联播|CCTV-1|预订|1"_s,
                      }));
}

// Where -o points: into a FIFO or a character device the export is written directly, the node
// left as it is; a block device, a folder and Qarlin's own files in the data folder are refused
// untouched; a plain file is replaced whole.
struct Target {
    QString path;
    // To be called once the run has ended, since it reads what is waiting and does not wait for
    // more.
    std::function<QByteArray()> received; // what reached the target's reader; null: nothing to read
};

struct TargetCase {
    const char* name;
    bool calendar; // booked --ical instead of export --xmltv
    // Makes the target in `elsewhere` or names one in `data`; an empty path skips the case.
    std::function<Target(const TempDataFolder& data, const TempDataFolder& elsewhere, std::string* skip)> make;
    // 0 means the output must arrive at the target; another status means a refusal that leaves the
    // target as it was.
    int exitCode;
    const char* said = ""; // in the sentence of a refusal
};

void PrintTo(const TargetCase& c, std::ostream* os) {
    *os << c.name;
}

// Two of these are equal when the same node is still there with the same content, or when nothing
// was there before or after. A file swapped for an equal copy still differs by its inode.
struct NodeIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    mode_t type = 0;
    QByteArray content;
    bool operator==(const NodeIdentity&) const = default;
};

NodeIdentity identify(const QString& path) {
    struct stat info {};
    // lstat() describes a symbolic link itself and does not follow it, so a link replaced by a
    // file shows up as a change of type.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    const mode_t type = info.st_mode & S_IFMT;
    // Content is read from regular files only: reading a FIFO could block, and reading a device
    // might never end.
    return {true, info.st_dev, info.st_ino, type, type == S_IFREG ? readFile(path) : QByteArray()};
}

// A device node of our own in the test's folder; none where this process may not make one.
bool makeNode(const QString& path, mode_t type, unsigned major, unsigned minor) {
    // Making a device node usually takes privileges, so false is an ordinary result and callers
    // need another way. The mode gives access to the owner alone.
    return ::mknod(QFile::encodeName(path).constData(), type | 0600, makedev(major, minor)) == 0;
}

class CliOutputTarget : public CliCalendar, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(CliOutputTarget, NodesAreWrittenQarlinsFilesNeverReplaced) {
    const TempDataFolder elsewhere;
    std::string skip;
    // `elsewhere` is made first and lives as long as the test, so the target's path stays valid
    // through the run and the checks.
    const Target target = GetParam().make(m_data, elsewhere, &skip);
    if (target.path.isEmpty())
        GTEST_SKIP() << skip;
    // Taken before the run, since it is the measure for what the run did to the target.
    const NodeIdentity before = identify(target.path);
    const QStringList command =
        GetParam().calendar ? QStringList{u"booked"_s, u"--ical"_s} : QStringList{u"export"_s, u"--xmltv"_s};
    const CliRun run = cli(m_data, command + QStringList{u"-o"_s, target.path});
    ASSERT_EQ(run.exitCode, GetParam().exitCode) << run.errText().toStdString();
    const NodeIdentity after = identify(target.path);
    if (run.exitCode != 0) {
        EXPECT_TRUE(run.errText().contains(QString::fromUtf8(GetParam().said))) << run.errText().toStdString();
        // Holds for a name that did not exist as well: the refusal must not have created it.
        EXPECT_TRUE(after == before) << "the target was changed";
        return;
    }
    EXPECT_TRUE(run.err.isEmpty()) << run.errText().toStdString();
    // The same command without -o writes to stdout, and that output is the reference for what
    // should have reached the target.
    const QByteArray expected = cli(m_data, command).out;
    // Two empty results would compare equal, so the reference must first prove to be a real
    // document of the right kind.
    ASSERT_TRUE(expected.startsWith(GetParam().calendar ? "BEGIN:VCALENDAR" : "<?xml"));
    // A regular file may come back as a new node, so only its content counts. A FIFO or a device
    // must keep its inode and type, because replacing it would cut off whoever holds it open.
    if (before.type == S_IFREG || !before.exists) {
        EXPECT_EQ(readFile(target.path), expected);
    } else {
        EXPECT_EQ(after.inode, before.inode) << "the node was replaced";
        EXPECT_EQ(after.type, before.type);
    }
    if (target.received) {
        EXPECT_EQ(target.received(), expected);
    }
}

// A FIFO whose reader the test holds open (also for writing, so that it sees no end while the
// run has not yet opened it); once the run has ended, what it wrote waits in the pipe.
Target fifo(const TempDataFolder& elsewhere) {
    // Nothing empties the pipe while the command runs, so the export has to fit into the pipe's
    // buffer; a larger guide would block the writer until the time limit.
    const QString path = elsewhere.filePath(u"pipe"_s);
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
        return {};
    // With O_RDWR the open does not wait for another side on Linux. O_NONBLOCK lets the reading
    // loop end when the pipe is empty, as this descriptor is itself a writer and no end of file
    // would come. O_CLOEXEC keeps it out of the child.
    const int reader = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    return {path, [reader] {
                QByteArray bytes;
                char buffer[4096];
                // Reads until read() returns nothing or fails because no bytes are waiting. The
                // descriptor is closed afterwards, so this function works once.
                for (ssize_t got = 0; (got = ::read(reader, buffer, sizeof buffer)) > 0;)
                    bytes.append(buffer, got);
                ::close(reader);
                return bytes;
            }};
}

// Each row makes its target when its test runs and not when the table is built, because the
// folders exist only then. Rows without a reader pass nullptr, and the test then relies on the
// node or the file's content alone.
const TargetCase targetCases[] = {
    {"Fifo", false, [](const TempDataFolder&, const TempDataFolder& e, std::string*) { return fifo(e); }, 0},
    {"FifoCalendar", true, [](const TempDataFolder&, const TempDataFolder& e, std::string*) { return fifo(e); }, 0},
    {"CharacterDevice", false,
     [](const TempDataFolder&, const TempDataFolder& e, std::string*) {
         // A null device of the test's own where it may make one, else the system's.
         const QString own = e.filePath(u"null"_s);
         // Either way the row runs; what is written to such a device cannot be read back, so the
         // node's identity is what gets checked.
         return Target{makeNode(own, S_IFCHR, 1, 3) ? own : u"/dev/null"_s, nullptr};
     },
     0},
    {"BlockDevice", false,
     [](const TempDataFolder&, const TempDataFolder& e, std::string* skip) {
         const QString own = e.filePath(u"disk"_s);
         // Unlike the character device there is no fallback here: using a disk of the machine
         // would put its data at risk if the refusal failed.
         if (makeNode(own, S_IFBLK, 7, 0))
             return Target{own, nullptr};
         *skip = "this process may not make a block device node, and none is used unmade";
         return Target{};
     },
     1, "is a block device"},
    {"Folder", false,
     [](const TempDataFolder&, const TempDataFolder& e, std::string*) {
         return Target{e.path(), nullptr};
     },
     1, "neither a file"},
    {"BookingsFile", false,
     [](const TempDataFolder& d, const TempDataFolder&, std::string*) {
         return Target{d.filePath(u"tv.qdx"_s), nullptr};
     },
     1, "Qarlin's own files"},
    {"BookingsFileCalendar", true,
     [](const TempDataFolder& d, const TempDataFolder&, std::string*) {
         return Target{d.filePath(u"tv.qdx"_s), nullptr};
     },
     1, "Qarlin's own files"},
    {"NextWeeksBookingsFile", false,
     [](const TempDataFolder& d, const TempDataFolder&, std::string*) {
         // Refused by its name, whether or not the file exists at the time.
         return Target{d.filePath(u"tv.next.qdx"_s), nullptr};
     },
     1, "Qarlin's own files"},
    {"LockFile", false,
     [](const TempDataFolder& d, const TempDataFolder&, std::string*) {
         return Target{d.filePath(u"Qarlin.lock"_s), nullptr};
     },
     1, "Qarlin's own files"},
    {"ReminderRecord", true,
     [](const TempDataFolder& d, const TempDataFolder&, std::string*) {
         return Target{d.filePath(u"reminded.txt"_s), nullptr};
     },
     1, "Qarlin's own files"},
    {"LinkToTheBookingsFile", false,
     [](const TempDataFolder& d, const TempDataFolder& e, std::string*) {
         // Neither the name nor the folder of this path points to Qarlin; it is recognised only
         // when the link is followed.
         const QString link = e.filePath(u"guide.xml"_s);
         QFile::link(d.filePath(u"tv.qdx"_s), link);
         return Target{link, nullptr};
     },
     1, "Qarlin's own files"},
    {"ListingFile", false,
     [](const TempDataFolder& d, const TempDataFolder&, std::string*) {
         // Lies two folders below the data folder, so the refusal has to reach deeper than the
         // files at its top.
         return Target{d.filePath(u"programs/2026-7-13/01.txt"_s), nullptr};
     },
     1, "Qarlin's own files"},
    {"NewFileBesideTheBookings", false,
     [](const TempDataFolder& d, const TempDataFolder&, std::string*) {
         // Shows the limit of the refusal: it protects Qarlin's files and not the whole folder, so
         // another name beside them is allowed.
         return Target{d.filePath(u"guide.xml"_s), nullptr};
     },
     0},
    {"PlainFileElsewhere", false,
     [](const TempDataFolder&, const TempDataFolder& e, std::string*) {
         // The older content must be gone completely, which the comparison with the full expected
         // output proves.
         return Target{e.write(u"guide.xml"_s, "an older export"), nullptr};
     },
     0},
};

// ValuesIn copies the rows, and their names become the test names, so a new row needs a unique
// name of letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, CliOutputTarget, ::testing::ValuesIn(targetCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
