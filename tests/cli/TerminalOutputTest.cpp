// What qarlin-cli leaves on the terminal: output that stdout does not take fails the run with
// one sentence, and control characters of messages arrive as escapes rather than as commands to
// the terminal.
#include "CliRunner.h"

#include "support/TempDataFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QRegularExpression>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using qarlin::test::CliRun;
using qarlin::test::CliRunner;
using qarlin::test::fixturePath;
using qarlin::test::TempDataFolder;

namespace {

class CliTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        data.write(u"programs/2011-4-11/01.txt"_s, "星期一\n"
                                                   "19:00\t新闻联播\n"
                                                   "19:30\t焦点访谈\n");
        ASSERT_EQ(cli({u"rules"_s, u"add"_s, u"晚间"_s, u"--program"_s, u"新闻"_s}).exitCode, 0);
    }
    CliRun cli(const QStringList& command) const {
        return runner.run(QStringList{u"--data-dir"_s, data.path(), u"--tz"_s, u"Asia/Shanghai"_s, u"--now"_s,
                                      u"2011-04-11 10:00"_s} +
                          command);
    }
    // The guide's own data folder, so that its import does not change the week above.
    QStringList importArguments() const {
        return {u"--data-dir"_s, guideData.path(),
                u"import"_s,     fixturePath(u"xmltv/small-guide.xml"_s),
                u"--map"_s,      guideData.write(u"map.ini"_s, "")};
    }

    TempDataFolder data;
    TempDataFolder guideData;
    CliRunner runner;
};

// The sentences of a run's stderr (its lines that start with the program's name).
QStringList sentences(const CliRun& run) {
    return run.errText().split(u'\n', Qt::SkipEmptyParts).filter(QRegularExpression(u"^qarlin-cli: "_s));
}

struct FullCase {
    const char* name;
    QStringList arguments; // after the global options; "IMPORT" for the guide's import
};

void PrintTo(const FullCase& c, std::ostream* os) {
    *os << c.name;
}

class CliFullStdout : public CliTerminal, public ::testing::WithParamInterface<FullCase> {};

TEST_P(CliFullStdout, FailsWithOneSentence) {
    const bool import = GetParam().arguments == QStringList{u"IMPORT"_s};
    const auto run = [&] {
        return import ? runner.run(QStringList{u"--tz"_s, u"Asia/Shanghai"_s} + importArguments())
                      : cli(GetParam().arguments);
    };
    const CliRun fine = run();
    ASSERT_EQ(fine.exitCode, 0) << fine.errText().toStdString();
    ASSERT_FALSE(fine.out.isEmpty());

    runner.setChildSetup([] {
        const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        if (full >= 0)
            ::dup2(full, STDOUT_FILENO);
    });
    const CliRun lost = run();
    EXPECT_EQ(lost.exitCode, 1);
    EXPECT_EQ(sentences(lost),
              QStringList{u"qarlin-cli: cannot write to the standard output: No space left on device."_s})
        << lost.errText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliFullStdout,
    ::testing::Values(FullCase{"Now", {u"--now"_s, u"2011-04-11 19:10"_s, u"now"_s}}, FullCase{"Week", {u"week"_s}},
                      FullCase{"Channels", {u"channels"_s}}, FullCase{"Listings", {u"listings"_s, u"CCTV-1"_s}},
                      FullCase{"Search", {u"search"_s, u"新闻"_s}}, FullCase{"Booked", {u"booked"_s}},
                      FullCase{"RulesList", {u"rules"_s, u"list"_s}}, FullCase{"Config", {u"config"_s}},
                      FullCase{"JsonNow", {u"--json"_s, u"now"_s}}, FullCase{"JsonBooked", {u"--json"_s, u"booked"_s}},
                      FullCase{"Export", {u"export"_s, u"--xmltv"_s}}, FullCase{"Calendar", {u"booked"_s, u"--ical"_s}},
                      FullCase{"Help", {u"--help"_s}}, FullCase{"FileImport", {u"IMPORT"_s}}),
    [](const auto& info) { return std::string(info.param.name); });

// Control characters from arguments and files reach stderr as escapes; under --json the error
// document keeps them (JSON escapes them itself).
struct EscapeCase {
    const char* name;
    QStringList arguments; // "MAP" stands for a mapping file whose catalog name holds the text
    const char16_t* shown; // what stderr shows of the text
};

void PrintTo(const EscapeCase& c, std::ostream* os) {
    *os << c.name;
}

class CliEscapes : public CliTerminal, public ::testing::WithParamInterface<EscapeCase> {};

const QString hostile = u"\x1b[2J\x1b]0;owned\x07\u009b31m"_s;

TEST_P(CliEscapes, ControlCharactersReachStderrAsEscapes) {
    QStringList arguments = GetParam().arguments;
    const qsizetype map = arguments.indexOf(u"MAP"_s);
    if (map >= 0)
        arguments[map] = data.write(u"map.ini"_s, (u"cctv1.cn = "_s + hostile + u'\n').toUtf8());
    for (QString& argument : arguments)
        argument.replace(u"HOSTILE"_s, hostile);

    const CliRun text = cli(arguments);
    EXPECT_NE(text.exitCode, 0);
    for (const char byte : text.err) {
        const auto code = static_cast<unsigned char>(byte);
        ASSERT_TRUE(code == '\n' || (code >= 0x20 && code != 0x7f))
            << "raw byte " << int(code) << " in " << text.err.toStdString();
    }
    EXPECT_FALSE(text.err.contains("\xc2\x9b")) << text.err.toStdString();
    EXPECT_TRUE(text.errText().contains(QString::fromUtf16(GetParam().shown))) << text.err.toStdString();

    const CliRun json = cli(QStringList{u"--json"_s} + arguments);
    EXPECT_TRUE(json.json().object().value(u"error"_s).toString().contains(hostile)) << json.out.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliEscapes,
    ::testing::Values(
        EscapeCase{"ChannelArgument", {u"listings"_s, u"HOSTILE"_s}, u"\\x1b[2J\\x1b]0;owned\\x07\\u009b31m"},
        EscapeCase{"RuleName", {u"rules"_s, u"remove"_s, u"HOSTILE"_s}, u"\\x1b[2J"},
        EscapeCase{"FileName", {u"import"_s, u"/nowhere/HOSTILE.xml"_s}, u"/nowhere/\\x1b[2J"},
        EscapeCase{"MappingFile",
                   {u"import"_s, fixturePath(u"xmltv/small-guide.xml"_s), u"--map"_s, u"MAP"_s},
                   u"\\x1b]0;owned\\x07"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
