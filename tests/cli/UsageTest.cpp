// Command lines that are wrong end with status 2 and one sentence on stderr; help and version
// succeed.
#include "CliRunner.h"

#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <QJsonObject>

using namespace Qt::StringLiterals;
using qarlin::test::CliRun;
using qarlin::test::CliRunner;
using qarlin::test::TempDataFolder;

namespace {

struct UsageCase {
    // Also becomes the last part of the test's name through the lambda of the instantiation, so it
    // may hold only letters, digits and underscores and must be unique within the table.
    const char* name;
    // Appended after the --data-dir pair, so a case may begin with further global options, with a
    // command, or hold nothing at all.
    QStringList arguments;
    const char16_t* mentioned; // a word the error sentence must contain
};

// googletest finds this overload by argument-dependent lookup and shows the case by its name in
// failure messages; without it the parameter would be dumped as raw bytes.
void PrintTo(const UsageCase& c, std::ostream* os) {
    *os << c.name;
}

class CliUsageErrors : public ::testing::TestWithParam<UsageCase> {};

// Each case gets a fresh data folder with nothing written into it, so the status has to come from
// the arguments and not from any listings.
TEST_P(CliUsageErrors, ExitTwoWithOneSentence) {
    const TempDataFolder data;
    const CliRun run = CliRunner().run(QStringList{u"--data-dir"_s, data.path()} + GetParam().arguments);
    // Ends the test here, because the exit status and the captured output prove nothing about a
    // run that did not finish.
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 2);
    // No case of this table passes --json; with that option an error object would be expected on
    // stdout instead.
    EXPECT_TRUE(run.out.isEmpty()) << run.outText().toStdString();
    const QString error = run.errText();
    EXPECT_TRUE(error.startsWith(u"qarlin-cli: "_s)) << error.toStdString();
    // Exactly one newline means the sentence ends its line and nothing follows it; a usage text
    // printed after it would raise the count.
    EXPECT_EQ(error.count(u'\n'), 1) << error.toStdString();
    EXPECT_TRUE(error.contains(QString::fromUtf16(GetParam().mentioned))) << error.toStdString();
}

// Some rows turn on the calendar. On 2011-03-27 clocks in Berlin jump from 02:00 to 03:00, so
// 02:30 never occurs and the sentence must name the zone. 2011-4-12 is a Tuesday, so it cannot
// name a week, and 2011-13-01 has no such month. In "no_command" only the --data-dir pair is
// passed, and the sentence must point to --help.
INSTANTIATE_TEST_SUITE_P(
    Table, CliUsageErrors,
    ::testing::Values(
        UsageCase{"no_command", {}, u"--help"}, UsageCase{"unknown_command", {u"frobnicate"_s}, u"frobnicate"},
        UsageCase{"unknown_option", {u"now"_s, u"--bogus"_s}, u"bogus"},
        UsageCase{"option_of_another_command", {u"now"_s, u"--day"_s, u"2"_s}, u"day"},
        UsageCase{"missing_channel", {u"listings"_s}, u"listings CHANNEL"},
        UsageCase{"extra_argument", {u"now"_s, u"CCTV-1"_s}, u"too many"},
        UsageCase{"missing_option_value", {u"now"_s, u"--tz"_s}, u"tz"},
        UsageCase{"bad_now", {u"--now"_s, u"2011-13-01 10:00"_s, u"now"_s}, u"--now"},
        UsageCase{"now_without_time", {u"--now"_s, u"2011-04-11"_s, u"now"_s}, u"--now"},
        UsageCase{"now_in_a_dst_gap",
                  {u"--tz"_s, u"Europe/Berlin"_s, u"--now"_s, u"2011-03-27 02:30"_s, u"now"_s},
                  u"Europe/Berlin"},
        UsageCase{"bad_zone", {u"--tz"_s, u"Mars/Olympus_Mons"_s, u"now"_s}, u"Mars/Olympus_Mons"},
        UsageCase{"day_out_of_range", {u"listings"_s, u"CCTV-1"_s, u"--day"_s, u"8"_s}, u"--day"},
        UsageCase{"day_and_week", {u"listings"_s, u"CCTV-1"_s, u"--day"_s, u"2"_s, u"--week"_s}, u"--week"},
        UsageCase{"parse_without_week", {u"parse"_s, u"one.txt"_s}, u"--week"},
        UsageCase{"parse_week_not_a_monday", {u"parse"_s, u"one.txt"_s, u"--week"_s, u"2011-4-12"_s}, u"2011-4-12"},
        UsageCase{"bad_date", {u"week"_s, u"--date"_s, u"tomorrow"_s}, u"tomorrow"}),
    [](const ::testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

// Under --json every failure also leaves one JSON object on stdout: the sentence of stderr and the
// exit status, whether the command line, the session or the command itself failed.
struct JsonErrorCase {
    const char* name;
    QStringList arguments;
    // 2 for a command line that is wrong in itself, 1 for a well-formed one that the installed
    // data cannot satisfy.
    int exitCode;
};

void PrintTo(const JsonErrorCase& c, std::ostream* os) {
    *os << c.name;
}

class CliJsonErrors : public ::testing::TestWithParam<JsonErrorCase> {};

TEST_P(CliJsonErrors, OneObjectWithTheSentenceAndTheStatus) {
    const TempDataFolder data;
    // Installs the week of Monday 2011-04-11 with a single row at 19:00, so that the cases
    // expecting status 1 fail on exactly one missing thing: the channel, the row, or the week.
    data.write(u"programs/2011-4-11/01.txt"_s, "星期一\n19:00\t新闻联播\n");
    // The clock is fixed inside the installed week. A case can still move it, because its own
    // arguments come later and a second --now replaces this one.
    const CliRun run = CliRunner().run(QStringList{u"--data-dir"_s, data.path(), u"--now"_s, u"2011-04-11 10:00"_s} +
                                       GetParam().arguments);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, GetParam().exitCode);
    ASSERT_TRUE(run.json().isObject()) << run.outText().toStdString();
    // The object must be written compactly on one line, so output that is read line by line holds
    // it whole.
    EXPECT_EQ(run.outLines().size(), 1);
    const QJsonObject error = run.json().object();
    // QJsonObject returns its keys sorted, so this compares the full set of keys whatever order
    // they were printed in; an additional key would fail here.
    EXPECT_EQ(error.keys(), (QStringList{u"error"_s, u"exit"_s}));
    EXPECT_EQ(error[u"exit"_s], GetParam().exitCode);
    QString sentence = run.errText();
    ASSERT_TRUE(sentence.startsWith(u"qarlin-cli: "_s)) << sentence.toStdString();
    // The prefix "qarlin-cli: " is 12 characters long, so mid(12) starts at the sentence itself,
    // and trimmed() drops the newline that ends it on stderr. The JSON text carries neither.
    EXPECT_EQ(error[u"error"_s].toString(), sentence.mid(12).trimmed());
}

// In "json_after_the_command" the option follows an unknown one, and the error must still come out
// as JSON. "no_such_row" asks for 19:05 where the file has 19:00, and "unknown_week" names the
// Monday after the installed one.
INSTANTIATE_TEST_SUITE_P(
    Table, CliJsonErrors,
    ::testing::Values(
        JsonErrorCase{"unknown_command", {u"--json"_s, u"frobnicate"_s}, 2},
        JsonErrorCase{"json_after_the_command", {u"now"_s, u"--bogus"_s, u"--json"_s}, 2},
        JsonErrorCase{"bad_zone", {u"--json"_s, u"--tz"_s, u"Mars/Olympus_Mons"_s, u"now"_s}, 2},
        JsonErrorCase{"bad_day", {u"--json"_s, u"listings"_s, u"CCTV-1"_s, u"--day"_s, u"8"_s}, 2},
        JsonErrorCase{"not_a_time", {u"--json"_s, u"book"_s, u"CCTV-1"_s, u"1"_s, u"seven"_s}, 2},
        JsonErrorCase{"unknown_channel", {u"--json"_s, u"listings"_s, u"CCTV-99"_s}, 1},
        JsonErrorCase{"no_such_row", {u"--json"_s, u"book"_s, u"CCTV-1"_s, u"1"_s, u"19:05"_s}, 1},
        JsonErrorCase{"unknown_week", {u"--json"_s, u"listings"_s, u"CCTV-1"_s, u"--week-key"_s, u"2011-4-18"_s}, 1},
        // The last --now counts: a week with nothing installed.
        JsonErrorCase{"no_week_installed", {u"--json"_s, u"--now"_s, u"2012-01-02 10:00"_s, u"now"_s}, 1}),
    [](const ::testing::TestParamInfo<JsonErrorCase>& info) { return std::string(info.param.name); });

// The counterpart of the table above: the error object must not appear when --json was not given
// as an option, nor when the command succeeds.
TEST(CliJsonErrors, SuccessAndTextRunsPrintNoErrorObject) {
    const TempDataFolder data;
    const CliRunner runner;
    const CliRun text = runner.run({u"--data-dir"_s, data.path(), u"frobnicate"_s});
    EXPECT_EQ(text.exitCode, 2);
    EXPECT_TRUE(text.out.isEmpty());
    // "--json" after "--" is an argument, not the option.
    const CliRun argument = runner.run({u"--data-dir"_s, data.path(), u"frobnicate"_s, u"--"_s, u"--json"_s});
    EXPECT_EQ(argument.exitCode, 2);
    EXPECT_TRUE(argument.out.isEmpty()) << argument.outText().toStdString();
    // A successful run prints the command's own result, here an array, so a reader can tell it
    // from the error object by its type.
    const CliRun channels = runner.run({u"--data-dir"_s, data.path(), u"--json"_s, u"channels"_s});
    EXPECT_EQ(channels.exitCode, 0);
    EXPECT_TRUE(channels.json().isArray());
}

TEST(CliHelp, GeneralAndPerCommandHelpAndVersionSucceed) {
    const CliRunner runner;
    const CliRun help = runner.run({u"--help"_s});
    EXPECT_EQ(help.exitCode, 0);
    // The newline and the two spaces tie the word to the start of an indented line, so a command
    // mentioned in the middle of a sentence does not count.
    for (const char16_t* command : {u"week", u"parse", u"update", u"channels", u"listings", u"now", u"search", u"book",
                                    u"unbook", u"rules", u"booked", u"remind"})
        EXPECT_TRUE(help.outText().contains(u"\n  "_s + QString::fromUtf16(command)))
            << QString::fromUtf16(command).toStdString();

    const CliRun listingsHelp = runner.run({u"listings"_s, u"--help"_s});
    EXPECT_EQ(listingsHelp.exitCode, 0);
    EXPECT_TRUE(listingsHelp.outText().contains(u"--day"_s));
    // Help for one command lists that command's options only: --day belongs to listings, while
    // --date is an option the table above gives to week.
    EXPECT_FALSE(listingsHelp.outText().contains(u"--date"_s));
    EXPECT_TRUE(help.outText().contains(u"{\"error\": SENTENCE, \"exit\": STATUS}"_s));

    const CliRun version = runner.run({u"--version"_s});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.outText().startsWith(u"qarlin-cli "_s));
}

} // namespace
