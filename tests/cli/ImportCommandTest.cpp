// import: an XMLTV guide from a file into the store, as a user runs it, then read back with now.
#include "CliRunner.h"

#include "support/TempDataFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <zlib.h>

#include <sys/resource.h>

using namespace Qt::StringLiterals;
using qarlin::test::CliRun;
using qarlin::test::CliRunner;
using qarlin::test::fixturePath;
using qarlin::test::readFile;
using qarlin::test::TempDataFolder;

namespace {

// Runs the command-line program against a data folder made fresh for the test. The helpers share
// nothing but that folder, so what an import left behind is judged by a later now run reading it
// from disk.
class CliImport : public ::testing::Test {
protected:
    CliImport() { m_map = m_data.write(u"empty-map.ini"_s, "# none\n"); }

    // The user's own mapping file must not take part: every run names its own.
    CliRun cli(const QStringList& arguments, const QString& now = u"2026-07-13 19:10"_s) const {
        // The global options go before the command, and the clock is given rather than read, so
        // results don't depend on the day or zone of the machine. The default instant is a Monday
        // evening in Shanghai.
        return m_runner.run(
            QStringList{u"--data-dir"_s, m_data.path(), u"--tz"_s, u"Asia/Shanghai"_s, u"--now"_s, now} + arguments);
    }
    // Without a map argument the run gets the map holding nothing but a comment line, so channels
    // are matched with no user rule. The exit code is left to the caller to check.
    CliRun import(const QString& guide, const QString& map = {}) const {
        return cli({u"import"_s, guide, u"--map"_s, map.isEmpty() ? m_map : map});
    }
    // Takes the first row of the channel. When there is no such row, or the output is no JSON
    // array, the result is an empty string, which then fails the caller's comparison with a title.
    QString onAir(const CliRun& now, const QString& channel) const {
        for (const QJsonValue& row : now.json().array())
            if (row.toObject().value(u"channel"_s).toString() == channel)
                return row.toObject().value(u"title"_s).toString();
        return {};
    }
    // The target name is fixed, so a second call in one test overwrites the first copy.
    QString gzipCopy(const QString& path) const {
        const QByteArray bytes = readFile(path);
        const QString target = m_data.filePath(u"guide.xml.gz"_s);
        gzFile file = gzopen(QFile::encodeName(target).constData(), "wb");
        gzwrite(file, bytes.constData(), static_cast<unsigned>(bytes.size()));
        gzclose(file);
        return target;
    }

    CliRunner m_runner;
    TempDataFolder m_data;
    QString m_map;
};

TEST_F(CliImport, PlainOrGzipGuideBecomesTheWeekThatNowReads) {
    const QString plain = fixturePath(u"xmltv/small-guide.xml"_s);
    // Both copies exist before the first pass. The gzip guide is imported over the weeks the plain
    // one installed, so the second pass also checks that importing again gives the same report and
    // the same programmes.
    for (const QString& guide : {plain, gzipCopy(plain)}) {
        const CliRun run = cli({u"--json"_s, u"import"_s, guide, u"--map"_s, m_map});
        ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
        const QJsonObject report = run.json().object();
        // A week is named by its Monday, with no leading zeros in month or day.
        EXPECT_EQ(report.value(u"weeks"_s).toArray(), (QJsonArray{u"2026-7-6"_s, u"2026-7-13"_s}));
        const QJsonObject first = report.value(u"fed"_s).toArray().at(0).toObject();
        EXPECT_EQ(first.value(u"channel"_s).toString(), u"CCTV-1"_s);
        EXPECT_EQ(first.value(u"xmltvId"_s).toString(), u"cctv1.cn"_s);
        EXPECT_EQ(first.value(u"programmes"_s).toInt(), 5);
        EXPECT_EQ(report.value(u"unused"_s).toArray().size(), 3);

        struct OnAir {
            const char16_t* at;
            const char16_t* channel;
            const char16_t* title;
        };
        // 18:59 and 19:10 fall in different programmes of one channel, so a shifted start time
        // would show. The title with < and > can't stand bare in XML, so it must come back
        // unescaped. The last row asks about Tuesday.
        for (const OnAir& expected : {OnAir{u"2026-07-13 19:10", u"CCTV-1", u"新闻联播"},
                                      OnAir{u"2026-07-13 18:59", u"CCTV-1", u"晚间<特别>节目"},
                                      OnAir{u"2026-07-13 20:30", u"湖南卫视", u"天天向上"},
                                      OnAir{u"2026-07-14 09:00", u"CCTV-1", u"朝闻天下"}}) {
            // Nothing is imported between these runs; just the --now value moves.
            const CliRun now = cli({u"--json"_s, u"now"_s}, QString::fromUtf16(expected.at));
            EXPECT_EQ(onAir(now, QString::fromUtf16(expected.channel)), QString::fromUtf16(expected.title))
                << QString::fromUtf16(expected.at).toStdString();
        }
    }
}

TEST_F(CliImport, TextReportNamesFeedersEmptyChannelsAndLeftovers) {
    const CliRun run = import(fixturePath(u"xmltv/small-guide.xml"_s));
    ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
    const QString out = run.outText();
    EXPECT_TRUE(run.outLines().at(0).startsWith(u"CCTV-1 "_s)) << out.toStdString();
    // Start and end of the line are checked apart, which leaves the text between them, such as
    // padding, free to change.
    EXPECT_TRUE(run.outLines().at(0).endsWith(u"← cctv1.cn \"CCTV 1\": 5 programmes"_s)) << out.toStdString();
    // The newline after the word pins the singular: "1 programmes" would not match. The channel
    // name in the guide is written in full-width characters and must be printed as it stands
    // there.
    EXPECT_TRUE(out.contains(u"← c5 \"ＣＣＴＶ－５ HD\": 1 programme\n"_s)) << out.toStdString();
    EXPECT_TRUE(out.contains(u"c4 \"CCTV4\": ambiguous"_s));
    // The leading newline pins the whole number, since "11 repeated programme" would otherwise
    // match too.
    EXPECT_TRUE(out.contains(u"\n1 repeated programme (same channel and start) dropped\n"_s));
    EXPECT_TRUE(out.contains(u"catalog channels left empty (89)"_s));
    EXPECT_TRUE(out.contains(u"installed the weeks 2026-7-6, 2026-7-13"_s));
}

TEST_F(CliImport, UserMapDecidesAnAmbiguousChannel) {
    // A line assigns a guide's channel id to a catalog name; an empty right side leaves that guide
    // channel out. With the empty map the first test finds 天天向上 on 湖南卫视 at this same minute, so
    // the different title below comes from the map.
    const QString map = m_data.write(u"map.ini"_s, "c4 = CCTV-4（亚洲）\nhunan-b =\n");
    const CliRun run = import(fixturePath(u"xmltv/small-guide.xml"_s), map);
    ASSERT_EQ(run.exitCode, 0) << run.errText().toStdString();
    const CliRun now = cli({u"--json"_s, u"now"_s}, u"2026-07-13 20:30"_s);
    EXPECT_EQ(onAir(now, u"CCTV-4（亚洲）"_s), u"中国新闻"_s);
    // The ignored channel leaves 湖南卫视 to the other one (19:00 local).
    EXPECT_EQ(onAir(now, u"湖南卫视"_s), u"快乐大本营"_s);
}

TEST_F(CliImport, FailuresInstallNothingAndChangeNothing) {
    // An already installed week stands in the folder before the imports; its bytes and its being
    // alone there are what each failure must preserve.
    const QString week = m_data.write(u"programs/2026-7-13/01.txt"_s, "2026/7/13\n星期一\n19:00\t旧的一行\n");
    const QString unmapped = m_data.write(
        u"unmapped.xml"_s, "<tv><channel id=\"z\"><display-name>Nowhere TV</display-name></channel>"
                           "<programme start=\"20260713190000 +0800\" channel=\"z\"><title>x</title></programme></tv>");
    const QString entities = m_data.write(
        u"entities.xml"_s, "<?xml version=\"1.0\"?><!DOCTYPE tv [<!ENTITY a \"CCTV1\">]><tv><channel id=\"1\">"
                           "<display-name>&a;</display-name></channel></tv>");
    // The closing tv tag is missing, but the programme before the cut is complete and its channel
    // is a known one. An importer that installed while still reading would leave it in the store.
    const QString truncated = m_data.write(
        u"truncated.xml"_s, "<tv><channel id=\"1\"><display-name>CCTV1</display-name></channel>"
                            "<programme start=\"20260713190000 +0800\" channel=\"1\"><title>新</title></programme>");
    struct Failure {
        QString guide;
        int exitCode;
        QString says;
    };
    // The cases run one after another in the same folder, so a trace left by one is also seen by
    // those after it.
    for (const Failure& failure :
         {Failure{unmapped, 1, u"maps to a catalog channel"_s}, Failure{entities, 1, u"declares entities"_s},
          Failure{truncated, 1, u"nothing was installed"_s},
          Failure{m_data.filePath(u"missing.xml"_s), 1, u"cannot open"_s}}) {
        const CliRun run = import(failure.guide);
        EXPECT_EQ(run.exitCode, failure.exitCode) << failure.guide.toStdString();
        EXPECT_TRUE(run.errText().contains(failure.says)) << run.errText().toStdString();
        // Hidden entries are listed too, so a leftover temporary folder with a dot name fails the
        // test as well.
        EXPECT_EQ(
            QDir(m_data.filePath(u"programs"_s)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{u"2026-7-13"_s});
        EXPECT_EQ(readFile(week), QByteArray("2026/7/13\n星期一\n19:00\t旧的一行\n"));
    }
    const CliRun badMap =
        cli({u"import"_s, fixturePath(u"xmltv/small-guide.xml"_s), u"--map"_s, m_data.filePath(u"no-such.ini"_s)});
    // An unreadable map gives 2, unlike the 1 of the refused guides above.
    EXPECT_EQ(badMap.exitCode, 2);
}

// ---------------------------------------------------------------------------------------------
// Guides made to have the reader hold one run whole, with '>' or '<' all through it so that no
// markup seems to end it (a 611 KB gzip of such a run once took 1.2 GB): refused with the run's
// sentence, in as little memory as an ordinary guide's import needs.

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true; // the sanitizers reserve far more address space than any limit
#else
constexpr bool sanitized = false;
#endif
// The limit covers the whole address space of the process, mapped libraries included, not just its
// heap. It lies below the 400 MiB that the largest text here would take if held whole.
constexpr rlim_t addressSpace = 256 * 1024 * 1024;

// A gzip file of `head`, `count` times `unit`, then `tail`, deflated in pieces: a guide of
// hundreds of MiB costs the test no more memory than one piece.
void writeGzip(const QString& path, const QByteArray& head, const QByteArray& unit, qint64 count,
               const QByteArray& tail) {
    gzFile file = gzopen(QFile::encodeName(path).constData(), "wb1");
    gzwrite(file, head.constData(), static_cast<unsigned>(head.size()));
    // As many whole units as fit in 1 MiB. For the 15-byte unit "abcdefgh<!---->" that is 69905,
    // so 163840 units go out as 69905, 69905 and 24030. The inner max avoids dividing by zero for
    // an empty unit; the outer one keeps the loop advancing when a unit is larger than a piece.
    const qint64 perPiece = std::max<qint64>(1, (1 << 20) / std::max<qsizetype>(unit.size(), 1));
    const QByteArray piece = unit.repeated(static_cast<qsizetype>(perPiece));
    for (qint64 written = 0; written < count; written += perPiece) {
        const qint64 units = std::min(perPiece, count - written);
        gzwrite(file, piece.constData(), static_cast<unsigned>(units * unit.size()));
    }
    gzwrite(file, tail.constData(), static_cast<unsigned>(tail.size()));
    gzclose(file);
}

const QByteArray guideHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n<channel id=\"1\"><display-name>CCTV1"
                             "</display-name></channel>\n";
// The tag is left open, so a case can add an attribute before closing it.
const QByteArray programmeHead = "<programme start=\"20260713190000 +0800\" channel=\"1\"";
const QByteArray guideTail = "\n</tv>\n";

struct HostileGuide {
    // Also becomes the test's name, so GoogleTest allows just letters, digits and underscores
    // here.
    const char* name;
    QByteArray head; // then `count` times `unit`, then `tail`
    QByteArray unit;
    qint64 count;
    QByteArray tail;
    const char16_t* says; // empty: imported
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. It keeps the parameter's contents out of the test output.
void PrintTo(const HostileGuide& c, std::ostream* os) {
    *os << c.name;
}

// The fixture already derives from Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class CliHostileGuides : public CliImport, public ::testing::WithParamInterface<HostileGuide> {};

TEST_P(CliHostileGuides, AreRefusedWithinTheMemoryOfAnOrdinaryImport) {
    const HostileGuide& c = GetParam();
    const QString path = m_data.filePath(u"hostile.xml.gz"_s);
    writeGzip(path, c.head, c.unit, c.count, c.tail);
    CliRunner limited;
    if (!sanitized)
        limited.setChildSetup([] {
            // Soft and hard limit are both set, so the child can't raise its own limit again.
            const rlimit limit{addressSpace, addressSpace};
            ::setrlimit(RLIMIT_AS, &limit);
        });
    // The run is spelled out because cli() would go through the fixture's runner, which has no
    // limit.
    const CliRun run = limited.run(
        {u"--data-dir"_s, m_data.path(), u"--tz"_s, u"Asia/Shanghai"_s, u"import"_s, path, u"--map"_s, m_map});
    ASSERT_TRUE(run.finished);
    if (QStringView(c.says).isEmpty()) {
        EXPECT_EQ(run.exitCode, 0) << run.errText().toStdString();
        return;
    }
    EXPECT_EQ(run.exitCode, 1) << "refused, not ended by the memory limit";
    // The whole of stderr is compared, so an extra warning or another reason for refusing fails
    // too.
    EXPECT_EQ(run.errText(), u"qarlin-cli: cannot import "_s + path + u": "_s + QString::fromUtf16(c.says) +
                                 u"; nothing was installed.\n"_s);
    EXPECT_FALSE(QFile::exists(m_data.filePath(u"programs"_s)));
}

// Each refused case passes the limit of 1048576 characters by a clear margin. In the last one a
// single run has 8 characters, but 163840 of them make 1310720, so a check on single runs would
// miss it and the gathered title must be measured.
INSTANTIATE_TEST_SUITE_P(
    Table, CliHostileGuides,
    ::testing::Values(
        // An ordinary guide fits in the same memory.
        HostileGuide{"ordinary_guide", readFile(fixturePath(u"xmltv/small-guide.xml"_s)), {}, 0, {}, u""},
        // 200 MiB of text: held whole, as UTF-16, it would take 400 MiB.
        HostileGuide{"text_of_closers", guideHead + programmeHead + "><title>", "a>", 100 << 20,
                     "</title></programme>" + guideTail,
                     u"a text starting on line 4 is longer than 1048576 characters"},
        HostileGuide{"attribute_of_closers", guideHead + programmeHead + " note=\"", ">", 3 << 20,
                     "\"><title>t</title></programme>" + guideTail,
                     u"a tag starting on line 4 is longer than 1048576 characters"},
        HostileGuide{"cdata_of_markup", guideHead + programmeHead + "><title><![CDATA[", "<a>", 1 << 20,
                     "]]></title></programme>" + guideTail,
                     u"a CDATA section starting on line 4 is longer than 1048576 characters"},
        HostileGuide{"comment_of_markup", guideHead + "<!--", "<a>", 1 << 20,
                     "-->" + programmeHead + "><title>t</title></programme>" + guideTail,
                     u"a comment starting on line 4 is longer than 1048576 characters"},
        // Short runs of text between comments, gathered into one title.
        HostileGuide{"title_of_many_runs", guideHead + programmeHead + "><title>", "abcdefgh<!---->", 160 * 1024,
                     "</title></programme>" + guideTail,
                     u"the text of <title> is longer than 1048576 characters (line 4)"}),
    [](const ::testing::TestParamInfo<HostileGuide>& info) { return std::string(info.param.name); });

} // namespace
