// The settings from the command line: `config` checks and writes Qarlin.conf, the TimeZone
// setting (or --tz) decides how every time is read, and a missing runtime folder draws no warning.
#include "CliRunner.h"

#include "support/SettingValueCases.h"
#include "support/TempDataFolder.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimeZone>

#include <optional>

#include <unistd.h>

using namespace Qt::StringLiterals;
using qarlin::test::CliRun;
using qarlin::test::CliRunner;
using qarlin::test::TempDataFolder;

namespace {

// The value Qarlin.conf holds for `key`, nothing when it holds none.
std::optional<QString> stored(const CliRunner& runner, const QString& key) {
    // Reads the file directly instead of asking `config get`, so a fault shared by the command's
    // reading and writing cannot hide.
    const QSettings file(runner.settingsFile(), QSettings::IniFormat);
    // Keeps a missing key apart from one stored with an empty value: the "ProxyOff" case expects
    // CarrierProxy to be present and empty.
    if (!file.contains(key))
        return std::nullopt;
    return file.value(key).toString();
}

// One `config` call and the state it must leave in the settings file. The file is checked after
// refusals and plain reads as well, where `written` is null.
struct ConfigCase {
    const char* name;
    QStringList arguments; // after "config"
    int exitCode;
    const char* key;     // the key whose stored value is checked afterwards
    const char* written; // its value in the file then; null: not in the file
    const char* says;    // part of the line on stdout (exit 0) or of the sentence on stderr
};

void PrintTo(const ConfigCase& c, std::ostream* os) {
    *os << c.name;
}

// The table's tests are listed under Table/CliConfig, which keeps them apart from the plain
// TEST(CliConfig, ...) tests further down.
class CliConfig : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(CliConfig, WritesGoodValuesAndRefusesTheRest) {
    const ConfigCase& c = GetParam();
    // A runner for each case, so that a value written by one case is not found by another; the
    // null expectations depend on it.
    const CliRunner runner;
    const CliRun run = runner.run(QStringList{u"config"_s} + c.arguments);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    // The two streams exclude each other: success speaks on stdout and leaves stderr empty,
    // refusal does the reverse.
    if (c.exitCode == 0) {
        EXPECT_TRUE(run.outText().contains(QString::fromUtf8(c.says))) << run.out.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    } else {
        EXPECT_TRUE(run.errText().contains(QString::fromUtf8(c.says))) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
    // Runs for refusals too: a message with the right status is not enough if the bad value still
    // reached the file.
    const std::optional<QString> value = stored(runner, QString::fromLatin1(c.key));
    if (c.written == nullptr)
        EXPECT_FALSE(value.has_value()) << value.value_or(QString()).toStdString();
    else
        EXPECT_EQ(value, std::optional<QString>(QString::fromUtf8(c.written)));
}

// Values sit on both sides of the limits where there are any: 60 minutes is stored, 61 is refused
// and leaves no key. "GetDefault" shows that reading a default does not write it.
// "KeysAreCaseSensitive" asks for timezone but looks for TimeZone in the file, which must not have
// appeared.
const ConfigCase configCases[] = {
    {"ArchiveUrl",
     {u"set"_s, u"ScheduleArchiveUrl"_s, u"https://tv.example/download/showtime.zip"_s},
     0,
     "ScheduleArchiveUrl",
     "https://tv.example/download/showtime.zip",
     "ScheduleArchiveUrl = https://tv.example/download/showtime.zip (from the settings file)"},
    {"ArchiveUrlNotHttp",
     {u"set"_s, u"ScheduleArchiveUrl"_s, u"ftp://tv.example/showtime.zip"_s},
     2,
     "ScheduleArchiveUrl",
     nullptr,
     "ScheduleArchiveUrl wants an http:// or https:// address"},
    {"ArchiveUrlWithoutHost",
     {u"set"_s, u"ScheduleArchiveUrl"_s, u"http:///showtime.zip"_s},
     2,
     "ScheduleArchiveUrl",
     nullptr,
     "with a host"},
    {"Proxy",
     {u"set"_s, u"CarrierProxy"_s, u"10.0.0.172:80"_s},
     0,
     "CarrierProxy",
     "10.0.0.172:80",
     "CarrierProxy = 10.0.0.172:80 (from the settings file)"},
    {"ProxyOff",
     {u"set"_s, u"CarrierProxy"_s, u""_s},
     0,
     "CarrierProxy",
     "",
     "CarrierProxy =  (from the settings file)"},
    {"ProxyNotAHost",
     {u"set"_s, u"CarrierProxy"_s, u"10.0.0.172:80/path"_s},
     2,
     "CarrierProxy",
     nullptr,
     "CarrierProxy wants nothing (no proxy), HOST[:PORT]"},
    {"Zone",
     {u"set"_s, u"TimeZone"_s, u"Asia/Shanghai"_s},
     0,
     "TimeZone",
     "Asia/Shanghai",
     "TimeZone = Asia/Shanghai (from the settings file)"},
    // IANA names that Qt reads but does not list.
    {"ZoneEtcUtc",
     {u"set"_s, u"TimeZone"_s, u"Etc/UTC"_s},
     0,
     "TimeZone",
     "Etc/UTC",
     "TimeZone = Etc/UTC (from the settings file)"},
    {"ZoneEtcOffset", {u"set"_s, u"TimeZone"_s, u"Etc/GMT-8"_s}, 0, "TimeZone", "Etc/GMT-8", "TimeZone = Etc/GMT-8"},
    {"NoSuchZone",
     {u"set"_s, u"TimeZone"_s, u"Asia/Atlantis"_s},
     2,
     "TimeZone",
     nullptr,
     "TimeZone wants an IANA time zone name such as Asia/Shanghai"},
    {"OffsetIsNoZoneName", {u"set"_s, u"TimeZone"_s, u"UTC+08:00"_s}, 2, "TimeZone", nullptr, "not \"UTC+08:00\""},
    {"Lead",
     {u"set"_s, u"ReminderLeadMinutes"_s, u"15"_s},
     0,
     "ReminderLeadMinutes",
     "15",
     "ReminderLeadMinutes = 15 (from the settings file)"},
    {"LeadAnHour", {u"set"_s, u"ReminderLeadMinutes"_s, u"60"_s}, 0, "ReminderLeadMinutes", "60", "= 60"},
    {"LeadOverAnHour",
     {u"set"_s, u"ReminderLeadMinutes"_s, u"61"_s},
     2,
     "ReminderLeadMinutes",
     nullptr,
     "ReminderLeadMinutes wants a whole number of minutes from 0 to 60, not \"61\""},
    {"LeadNotANumber",
     {u"set"_s, u"ReminderLeadMinutes"_s, u"soon"_s},
     2,
     "ReminderLeadMinutes",
     nullptr,
     "not \"soon\""},
    {"GetDefault",
     {u"get"_s, u"ReminderLeadMinutes"_s},
     0,
     "ReminderLeadMinutes",
     nullptr,
     "ReminderLeadMinutes = 0 (default)"},
    {"UnknownKey",
     {u"set"_s, u"Colour"_s, u"red"_s},
     2,
     "Colour",
     nullptr,
     "there is no setting \"Colour\"; the settings are ScheduleArchiveUrl, CarrierProxy, TimeZone, "
     "ReminderLeadMinutes, XmltvSource, XmltvChannelMap."},
    {"KeysAreCaseSensitive", {u"get"_s, u"timezone"_s}, 2, "TimeZone", nullptr, "there is no setting \"timezone\""},
    {"SetWithoutValue",
     {u"set"_s, u"TimeZone"_s},
     2,
     "TimeZone",
     nullptr,
     "usage: qarlin-cli config [get KEY | set KEY VALUE]"},
    {"UnknownAction",
     {u"put"_s, u"TimeZone"_s, u"Asia/Shanghai"_s},
     2,
     "TimeZone",
     nullptr,
     "usage: qarlin-cli config"},
};

// The case names become test names, so they must be unique and hold no characters but letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, CliConfig, ::testing::ValuesIn(configCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The values the settings dialog is checked with (tests/support): config set writes what it
// accepts, normalised, and leaves the file alone for what it refuses.
class CliConfigSharedValues : public ::testing::TestWithParam<qarlin::test::SettingValueCase> {};

// The dialog and the command share one list, so a rule changed for one of them alone makes a test
// fail. The expected text is `stored`, not `value`, because an accepted value may be normalised
// before it is written.
TEST_P(CliConfigSharedValues, AcceptsAndStoresAsTheDialogDoes) {
    const qarlin::test::SettingValueCase& c = GetParam();
    const CliRunner runner;
    const CliRun run = runner.run({u"config"_s, u"set"_s, c.key, qarlin::test::typed(c.value)});
    // A refused value has to end with 2, the status of a usage error, and not with just any
    // failure.
    EXPECT_EQ(run.exitCode, c.accepted ? 0 : 2) << run.errText().toStdString();
    const std::optional<QString> value = stored(runner, c.key);
    if (c.accepted)
        EXPECT_EQ(value, std::optional<QString>(qarlin::test::typed(c.stored)));
    else
        EXPECT_FALSE(value.has_value()) << value.value_or(QString()).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, CliConfigSharedValues, ::testing::ValuesIn(qarlin::test::settingValueCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Brings three sources together in one listing: TimeZone from the file, CarrierProxy from the
// environment and the rest from the defaults. The runner is kept through all the runs, since the
// value set first must still be there when the list is printed.
TEST(CliConfig, AloneListsTheSettingsWithWhereEachComesFrom) {
    CliRunner runner;
    runner.setVariable(u"http_proxy"_s, u"http://10.0.0.172:80/"_s);
    ASSERT_EQ(runner.run({u"config"_s, u"set"_s, u"TimeZone"_s, u"Europe/Berlin"_s}).exitCode, 0);

    const CliRun text = runner.run({u"config"_s});
    EXPECT_EQ(text.exitCode, 0);
    // Compares the whole output, so the order of the settings and their wording are fixed here.
    // The default channel map lies in the folder of the settings file, which is why its path is
    // built from there.
    EXPECT_EQ(text.outLines(), (QStringList{
                                   u"Settings file: "_s + runner.settingsFile(),
                                   u"ScheduleArchiveUrl = http://127.0.0.1:8642/download/showtime.zip (default)"_s,
                                   u"CarrierProxy = http://10.0.0.172:80/ (from the environment, http_proxy)"_s,
                                   u"TimeZone = Europe/Berlin (from the settings file)"_s,
                                   u"ReminderLeadMinutes = 0 (default)"_s,
                                   u"XmltvSource =  (default)"_s,
                                   u"XmltvChannelMap = "_s + QFileInfo(runner.settingsFile()).path() +
                                       u"/xmltv-channels.ini (default)"_s,
                               }));

    const QJsonObject json = runner.run({u"--json"_s, u"config"_s}).json().object();
    EXPECT_EQ(json.value(u"file"_s).toString(), runner.settingsFile());
    const QJsonObject values = json.value(u"values"_s).toObject();
    // The keys come sorted from QJsonObject, unlike the text listing, which keeps its own order.
    EXPECT_EQ(values.keys(), (QStringList{u"CarrierProxy"_s, u"ReminderLeadMinutes"_s, u"ScheduleArchiveUrl"_s,
                                          u"TimeZone"_s, u"XmltvChannelMap"_s, u"XmltvSource"_s}));
    EXPECT_EQ(values.value(u"TimeZone"_s).toObject(),
              (QJsonObject{{u"value"_s, u"Europe/Berlin"_s}, {u"source"_s, u"file"_s}}));
    EXPECT_EQ(values.value(u"CarrierProxy"_s).toObject(),
              (QJsonObject{{u"value"_s, u"http://10.0.0.172:80/"_s}, {u"source"_s, u"environment"_s}}));
    // The number of minutes is given as the string "0": the JSON carries setting values as text.
    EXPECT_EQ(values.value(u"ReminderLeadMinutes"_s).toObject(),
              (QJsonObject{{u"value"_s, u"0"_s}, {u"source"_s, u"default"_s}}));
}

// A file the user edited by hand: values the command would refuse are shown as not in use.
TEST(CliConfig, ValuesInTheFileThatCannotBeUsedShowTheDefault) {
    // Writes the file without going through `config set`, which would refuse both values.
    const CliRunner runner;
    {
        // The inner block matters: QSettings may hold changes back until it is destroyed, and they
        // have to be on disk before the command starts.
        QSettings file(runner.settingsFile(), QSettings::IniFormat);
        file.setValue(u"TimeZone"_s, u"Mars/Olympus_Mons"_s);
        file.setValue(u"ReminderLeadMinutes"_s, u"90"_s);
    }
    const CliRun run = runner.run({u"config"_s});
    EXPECT_EQ(run.exitCode, 0);
    // Expects the zone this test program itself sees, so the command must run under the same
    // system zone; no TZ is set on this runner.
    EXPECT_TRUE(
        run.outLines().contains(u"TimeZone = "_s + QString::fromUtf8(QTimeZone::systemTimeZoneId()) + u" (default)"_s))
        << run.out.toStdString();
    // 90 lies outside the accepted 0 to 60, so the default 0 is shown instead of the nearest
    // limit.
    EXPECT_TRUE(run.outLines().contains(u"ReminderLeadMinutes = 0 (default)"_s)) << run.out.toStdString();
    EXPECT_TRUE(run.errText().contains(u"the TimeZone setting \"Mars/Olympus_Mons\""_s)) << run.err.toStdString();
}

// The zone the commands read times in: --tz, else the setting, else the system's (TZ here).
struct ZoneCase {
    // `used` is the zone that must win. `warned` tells whether stderr must complain about an
    // unknown zone, and is checked in both directions.
    const char* name;
    const char* setting; // null: not in the file
    const char* tz;      // null: no --tz
    const char* used;
    bool warned;
};

void PrintTo(const ZoneCase& c, std::ostream* os) {
    *os << c.name;
}

class CliZone : public ::testing::TestWithParam<ZoneCase> {};

// Checks one choice of zone through three outputs: the week's base, the reported zone name, and
// the programme on the air with its start. The expected seconds are computed with `used`, so a
// command that mixes two zones fails in at least one of them.
TEST_P(CliZone, DecidesTheWeekTheStartsAndTheClock) {
    const ZoneCase& c = GetParam();
    const TempDataFolder data;
    // 19:10 falls between the two rows, which makes 新闻联播 the current programme as long as clock
    // and listing are read in the same zone.
    data.write(u"programs/2011-4-11/01.txt"_s, QString(u"星期一\n19:00\t新闻联播\n19:30\t焦点访谈\n"_s).toUtf8());
    CliRunner runner;
    // Gives the command a known system zone, so the cases that fall back to it do not depend on
    // the machine.
    runner.setVariable(u"TZ"_s, u"America/New_York"_s);
    // The QSettings object must go out of scope before the first run, as its destructor writes the
    // value to disk.
    if (c.setting != nullptr) {
        QSettings file(runner.settingsFile(), QSettings::IniFormat);
        file.setValue(u"TimeZone"_s, QString::fromLatin1(c.setting));
    }
    QStringList common{u"--data-dir"_s, data.path(), u"--now"_s, u"2011-04-11 19:10"_s};
    if (c.tz != nullptr)
        common << u"--tz"_s << QString::fromLatin1(c.tz);
    const QTimeZone zone(c.used);
    // An invalid zone would make the expected numbers below meaningless, for instance where the
    // machine lacks the zone's data.
    ASSERT_TRUE(zone.isValid());

    const CliRun week = runner.run(common + QStringList{u"week"_s});
    EXPECT_EQ(week.exitCode, 0) << week.err.toStdString();
    // The base is Monday's midnight in the zone used. For Shanghai that is 1302451200 and a week
    // later 1303056000; for New York, four hours behind UTC in April, it is 1302494400.
    EXPECT_EQ(week.outLines(), (QStringList{
                                   u"current week 2011-4-11, base "_s +
                                       QString::number(QDate(2011, 4, 11).startOfDay(zone).toSecsSinceEpoch()),
                                   u"next week    2011-4-18, base "_s +
                                       QString::number(QDate(2011, 4, 18).startOfDay(zone).toSecsSinceEpoch()),
                                   u"time zone    "_s + QString::fromLatin1(c.used),
                               }));
    // Comparing with `warned` also catches a needless warning, as when --tz overrides an unknown
    // setting.
    EXPECT_EQ(week.errText().contains(u"is no known time zone"_s), c.warned) << week.err.toStdString();
    EXPECT_EQ(runner.run(common + QStringList{u"--json"_s, u"week"_s}).json().object().value(u"zone"_s).toString(),
              QString::fromLatin1(c.used));

    // On the air at 19:10 local time: the 19:00 row, whose start is 19:00 in that zone.
    const CliRun now = runner.run(common + QStringList{u"--json"_s, u"now"_s});
    ASSERT_EQ(now.exitCode, 0) << now.err.toStdString();
    const QJsonArray rows = now.json().array();
    ASSERT_FALSE(rows.isEmpty()) << now.out.toStdString();
    const QJsonObject cctv1 = rows.at(0).toObject();
    EXPECT_EQ(cctv1.value(u"title"_s).toString(), u"新闻联播"_s) << now.out.toStdString();
    // The same 19:00 is a different moment in each zone: 1302519600 in Shanghai, 1302562800 in New
    // York.
    EXPECT_EQ(cctv1.value(u"start"_s).toInteger(),
              QDateTime(QDate(2011, 4, 11), QTime(19, 0), zone).toSecsSinceEpoch());
}

// Covers the order of precedence and its failures. An unknown setting falls back to the system's
// zone with a warning, but draws none when --tz makes it irrelevant. Etc/GMT-8 has the sign
// reversed, as such IANA names do, and means eight hours ahead of UTC.
const ZoneCase zoneCases[] = {
    {"SystemsZone", nullptr, nullptr, "America/New_York", false},
    {"Setting", "Asia/Shanghai", nullptr, "Asia/Shanghai", false},
    {"OptionOverSetting", "Asia/Shanghai", "Europe/Berlin", "Europe/Berlin", false},
    {"UnknownSettingWarnsAndUsesTheSystemsZone", "Asia/Atlantis", nullptr, "America/New_York", true},
    {"UnknownSettingUnderTheOption", "Asia/Atlantis", "Asia/Shanghai", "Asia/Shanghai", false},
    {"OptionEtcUtc", nullptr, "Etc/UTC", "Etc/UTC", false},
    {"SettingEtcOffset", "Etc/GMT-8", nullptr, "Etc/GMT-8", false},
};

INSTANTIATE_TEST_SUITE_P(Table, CliZone, ::testing::ValuesIn(zoneCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A system zone Qt cannot read (TZ misspelt or made up) and no usable TimeZone: commands that
// read work in UTC after one warning naming the zone; commands that write are refused with one
// sentence naming it, and tv.qdx and the store stay as they were.
struct UnreadableZoneCase {
    // `tz` is the unreadable system zone and must appear in quotes in the message. `said` selects
    // the checks: Warned for one warning and a result, Refused for a single sentence and no
    // change, Quiet when a setting or option makes the system's zone irrelevant.
    const char* name;
    const char* tz;
    const char* setting; // null: not in the file
    QStringList arguments;
    int exitCode;
    enum { Warned, Refused, Quiet } said;
    const char16_t* out = nullptr; // a line stdout holds
};

void PrintTo(const UnreadableZoneCase& c, std::ostream* os) {
    *os << c.name;
}

class CliUnreadableZone : public ::testing::TestWithParam<UnreadableZoneCase> {};

// Prepares a booking and a rule under a good zone, spoils the zone, runs the one command and then
// compares the files with what they were before.
TEST_P(CliUnreadableZone, ReadersWarnWritersChangeNothing) {
    const UnreadableZoneCase& c = GetParam();
    const TempDataFolder data;
    data.write(u"programs/2011-4-11/01.txt"_s, QString(u"星期一\n19:00\t新闻联播\n19:30\t焦点访谈\n"_s).toUtf8());
    // write() returns the path, which replaces the word GUIDE in the arguments below. The import
    // case thus has a real file to read and is refused for the zone, not for a missing guide.
    const QString guide =
        data.write(u"guide.xml"_s, "<tv><channel id=\"1\"><display-name>CCTV1</display-name></channel><programme "
                                   "start=\"20110412190000 +0800\" channel=\"1\"><title>x</title></programme></tv>");
    CliRunner runner;
    const QStringList global{u"--data-dir"_s, data.path(), u"--now"_s, u"2011-04-11 19:10"_s};
    // Used for the preparation only. Passing it to the command under test would hide the
    // unreadable zone.
    const QStringList shanghai{u"--tz"_s, u"Asia/Shanghai"_s};
    // A booking and a rule, made where the zone was known.
    ASSERT_EQ(runner.run(global + shanghai + QStringList{u"book"_s, u"CCTV-1"_s, u"1"_s, u"19:30"_s}).exitCode, 0);
    ASSERT_EQ(runner.run(global + shanghai + QStringList{u"rules"_s, u"add"_s, u"晚间"_s, u"--program"_s, u"新闻"_s})
                  .exitCode,
              0);
    // The state to compare with at the end. The check after it makes sure that a booking was
    // really stored; otherwise "unchanged" could be true of an empty file.
    const QByteArray bookings = qarlin::test::readFile(data.filePath(u"tv.qdx"_s));
    ASSERT_TRUE(bookings.contains("2011-4-11")) << bookings.constData();

    // Set only now, because the booking and the rule above had to be made first; "Unbook" and
    // "RulesRemove" would otherwise have nothing to remove.
    runner.setVariable(u"TZ"_s, QString::fromLatin1(c.tz));
    if (c.setting != nullptr) {
        QSettings file(runner.settingsFile(), QSettings::IniFormat);
        file.setValue(u"TimeZone"_s, QString::fromLatin1(c.setting));
    }
    // A copy, since the table is constant and the folder's path is known only at run time.
    QStringList arguments = c.arguments;
    arguments.replaceInStrings(u"GUIDE"_s, guide);
    const CliRun run = runner.run(global + arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    const QStringList errLines = run.errText().split(u'\n', Qt::SkipEmptyParts);
    // The lines that name the zone in quotes. Other lines on stderr are allowed in the Warned
    // case, so they are kept apart.
    const QStringList naming = errLines.filter(u"\""_s + QString::fromLatin1(c.tz) + u'"');
    switch (c.said) {
    case UnreadableZoneCase::Warned:
        // Exactly one: a command that needs the zone in several places must not repeat the
        // warning. value(0) gives an empty string if there is none, so the next checks fail
        // without reading past the end.
        EXPECT_EQ(naming.size(), 1) << run.err.toStdString();
        EXPECT_TRUE(naming.value(0).startsWith(u"qarlin-cli: warning: "_s)) << run.err.toStdString();
        EXPECT_TRUE(naming.value(0).contains(u"UTC"_s)) << run.err.toStdString();
        break;
    case UnreadableZoneCase::Refused:
        // Equal lists mean that nothing but lines naming the zone was written, and the size check
        // narrows that to one sentence.
        EXPECT_EQ(errLines, naming) << run.err.toStdString();
        ASSERT_EQ(naming.size(), 1);
        EXPECT_TRUE(naming.first().contains(u"nothing was changed"_s)) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        break;
    case UnreadableZoneCase::Quiet:
        EXPECT_TRUE(naming.isEmpty()) << run.err.toStdString();
        break;
    }
    if (c.out != nullptr) {
        // One line must contain the text and no second one may.
        EXPECT_TRUE(run.outLines().filter(QString::fromUtf16(c.out)).size() == 1) << run.out.toStdString();
    }
    const QByteArray after = qarlin::test::readFile(data.filePath(u"tv.qdx"_s));
    // Checked for the Quiet cases too, where the booking file may rightly change but must still
    // hold no such week.
    EXPECT_FALSE(after.contains("0-0-0")) << after.constData();
    // The Quiet cases include commands that write successfully, so they are left out of the
    // comparison. For the others the booking file must match byte for byte, and no further folder
    // may appear beside the installed week.
    if (c.said != UnreadableZoneCase::Quiet) {
        EXPECT_EQ(after, bookings);
        EXPECT_EQ(QDir(data.filePath(u"programs"_s)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{u"2011-4-11"_s});
    }
}

// The first four cases read and end with 0; those marked Refused write and end with 1.
// "ConfigSetTimeZone" still warns, because the new setting is not yet in force when that run
// starts, and the case after it shows the result: the same TZ with the setting in the file draws
// nothing.
const UnreadableZoneCase unreadableZoneCases[] = {
    {"WeekInUtc", "Asia/Shangai", nullptr, {u"week"_s}, 0, UnreadableZoneCase::Warned, u"time zone    UTC"},
    {"NowInUtc", "Foo/Bar", nullptr, {u"now"_s}, 0, UnreadableZoneCase::Warned, u"CCTV-1"},
    {"RulesList", "Asia/Shangai", nullptr, {u"rules"_s, u"list"_s}, 0, UnreadableZoneCase::Warned},
    {"Booked", "Asia/Shangai", nullptr, {u"booked"_s}, 0, UnreadableZoneCase::Warned},
    {"RulesAdd",
     "Asia/Shangai",
     nullptr,
     {u"rules"_s, u"add"_s, u"早间"_s, u"--program"_s, u"早"_s},
     1,
     UnreadableZoneCase::Refused},
    {"RulesRemove", "Foo/Bar", nullptr, {u"rules"_s, u"remove"_s, u"晚间"_s}, 1, UnreadableZoneCase::Refused},
    {"Book", "Asia/Shangai", nullptr, {u"book"_s, u"CCTV-1"_s, u"1"_s, u"19:00"_s}, 1, UnreadableZoneCase::Refused},
    {"Unbook", "Asia/Shangai", nullptr, {u"unbook"_s, u"CCTV-1"_s, u"1"_s, u"19:30"_s}, 1, UnreadableZoneCase::Refused},
    {"Import", "Asia/Shangai", nullptr, {u"import"_s, u"GUIDE"_s}, 1, UnreadableZoneCase::Refused},
    // Refused before it downloads: port 0 takes no connection, should it try.
    {"Update",
     "Asia/Shangai",
     nullptr,
     {u"update"_s, u"--url"_s, u"http://127.0.0.1:0/download/showtime.zip"_s, u"--proxy"_s, u""_s},
     1,
     UnreadableZoneCase::Refused},
    // How the user mends it: the setting can be written, and then everything works.
    {"ConfigSetTimeZone",
     "Asia/Shangai",
     nullptr,
     {u"config"_s, u"set"_s, u"TimeZone"_s, u"Asia/Shanghai"_s},
     0,
     UnreadableZoneCase::Warned},
    {"SettingMakesItUsable",
     "Asia/Shangai",
     "Asia/Shanghai",
     {u"rules"_s, u"add"_s, u"早间"_s, u"--program"_s, u"早"_s},
     0,
     UnreadableZoneCase::Quiet},
    {"OptionMakesItUsable",
     "Asia/Shangai",
     nullptr,
     {u"--tz"_s, u"Asia/Shanghai"_s, u"book"_s, u"CCTV-1"_s, u"1"_s, u"19:00"_s, u"--force"_s},
     0,
     UnreadableZoneCase::Quiet},
};

INSTANTIATE_TEST_SUITE_P(Table, CliUnreadableZone, ::testing::ValuesIn(unreadableZoneCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Without XDG_RUNTIME_DIR neither program warns about it: both give Qt their own private folder
// in the temporary folder, made for this user only.
struct RuntimeCase {
    // `arguments` follow the --data-dir option that the test puts first, so they hold the command
    // or option to run and nothing about folders.
    const char* name;
    const char* program; // below the build tree
    QStringList arguments;
};

class NoRuntimeFolder : public ::testing::TestWithParam<RuntimeCase> {};

// Starts the program directly with its own environment and checks two things: the silence on
// stderr, and that the folder made in place of the missing one exists and is closed to others.
TEST_P(NoRuntimeFolder, DrawsNoWarning) {
    const TempDataFolder data;
    const QTemporaryDir temporary;
    const QTemporaryDir config;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removed rather than set empty, to run the program as in a session that never had the
    // variable.
    environment.remove(u"XDG_RUNTIME_DIR"_s);
    environment.remove(u"QARLIN_DATA_DIR"_s);
    // Sends the temporary folder to a fresh place, so the folder found at the end was made by this
    // run and not by an earlier one or by the user's own program.
    environment.insert(u"TMPDIR"_s, temporary.path());
    environment.insert(u"XDG_CONFIG_HOME"_s, config.path());
    // Lets the desktop program start on a machine without a display.
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    // Names a socket that does not exist, so the program cannot reach the session bus of whoever
    // runs the tests.
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path="_s + temporary.path() + u"/no-bus"_s);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(qarlin::test::binaryDir() + u'/' + QString::fromLatin1(GetParam().program),
                  QStringList{u"--data-dir"_s, data.path()} + GetParam().arguments);
    // Also false when the program could not be started, so a missing binary fails here and not in
    // the checks of the output.
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    const QByteArray err = process.readAllStandardError();
    EXPECT_FALSE(err.contains("XDG_RUNTIME_DIR")) << err.toStdString();
    // Qt begins its messages about the runtime folder with this class name, so a complaint about
    // the replacement folder, such as wrong permissions, is caught as well.
    EXPECT_FALSE(err.contains("QStandardPaths")) << err.toStdString();
    // The user's number in the name keeps the folders of several users apart in a shared temporary
    // folder.
    const QFileInfo folder(temporary.path() + u"/qarlin-"_s + QString::number(::getuid()));
    ASSERT_TRUE(folder.isDir());
    // Masks out the owner's bits and wants nothing left: 0700 passes, while 0750 fails on the
    // group's read and execute bits.
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                                      QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
}

// The paths are relative to the build tree, so the programs must have been built before these
// tests run. The desktop program is asked for --version so that it ends by itself; otherwise the
// wait for its end would time out.
INSTANTIATE_TEST_SUITE_P(Table, NoRuntimeFolder,
                         ::testing::Values(RuntimeCase{"Cli", "src/cli/qarlin-cli", {u"config"_s}},
                                           RuntimeCase{"CliBooked", "src/cli/qarlin-cli", {u"booked"_s}},
                                           RuntimeCase{"Desktop", "src/gui/qarlin", {u"--version"_s}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
