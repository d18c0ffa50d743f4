/*
 * Checks how Settings finds each value from its INI file, the environment and the built-in
 * defaults, and which strings its static checks accept as zones, archive URLs and proxies. Most
 * tests are tables: a row sets up the environment, builds Settings on a path in its own temporary
 * folder, stores a value if it has one and compares what the getters return. The environment is
 * always set before the Settings object is built. Tests of persistence open a second Settings on
 * the same path, so that the value has to come through the file. The zone tests also depend on the
 * machine's zone database.
 */
#include "core/platform/Settings.h"

#include "support/ScopedEnvironment.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

#include <cctype>
#include <optional>
#include <string>

using namespace qarlin;
using namespace qarlin::test;
using namespace Qt::StringLiterals;

namespace {

TEST(Settings, BuiltInDefaultsServeTheDemoServerWithoutAProxy) {
    // Both variables are unset because either would replace a default checked here: on a machine
    // that has http_proxy set, carrierProxy() would return that proxy.
    const ScopedEnvironment none("http_proxy", QByteArray());
    const ScopedEnvironment builtIn("QARLIN_DEFAULT_SCHEDULE_ARCHIVE_URL", QByteArray());
    const TempDataFolder folder;
    const Settings settings(folder.filePath(u"Qarlin.conf"_s));
    EXPECT_EQ(settings.scheduleArchiveUrl(), u"http://127.0.0.1:8642/download/showtime.zip"_s);
    // A null and an empty QString compare equal, so this accepts either as "no proxy".
    EXPECT_EQ(settings.carrierProxy(), QString());
    // Only the end of the path is compared, because the folder before it differs between users and
    // machines.
    EXPECT_TRUE(Settings::defaultPath().endsWith(u"/Qarlin/Qarlin.conf"_s));
}

// The stored value is a pointer so that "not in the file" (null) and "stored as empty" (u"")
// remain two different cases.
struct ProxyCase {
    const char* label;
    QByteArray environment; // null: unset
    const char16_t* stored; // null: not in the file
    const char16_t* expected;
};

void PrintTo(const ProxyCase& c, std::ostream* os) {
    *os << c.label;
}

class CarrierProxy : public ::testing::TestWithParam<ProxyCase> {};

TEST_P(CarrierProxy, FileThenEnvironmentThenDefault) {
    const ScopedEnvironment environment("http_proxy", GetParam().environment);
    const TempDataFolder folder;
    Settings settings(folder.filePath(u"Qarlin/Qarlin.conf"_s));
    // Nothing in the test makes the Qarlin folder first, so the setter has to succeed with only a
    // path to go by. A null pointer skips the setter and leaves the key out of the file.
    if (GetParam().stored != nullptr) {
        ASSERT_TRUE(settings.setCarrierProxy(QString::fromUtf16(GetParam().stored)));
    }
    EXPECT_EQ(settings.carrierProxy(), QString::fromUtf16(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Table, CarrierProxy,
                         ::testing::Values(ProxyCase{"NothingSet", QByteArray(), nullptr, u""},
                                           ProxyCase{"Environment", "http://10.0.0.172:80/", nullptr,
                                                     u"http://10.0.0.172:80/"},
                                           ProxyCase{"FileWins", "http://10.0.0.172:80/", u"10.0.0.200", u"10.0.0.200"},
                                           ProxyCase{"EmptyInTheFileTurnsItOff", "http://10.0.0.172:80/", u"", u""}),
                         [](const ::testing::TestParamInfo<ProxyCase>& info) { return info.param.label; });

struct ArchiveUrlCase {
    const char* label;
    QByteArray environment; // QARLIN_DEFAULT_SCHEDULE_ARCHIVE_URL; null: unset
    const char16_t* stored; // null: not in the file
    const char16_t* expected;
    // Says only whether the file supplied the value: a URL that came from the environment still
    // counts as Default.
    Settings::Source source;
};

void PrintTo(const ArchiveUrlCase& c, std::ostream* os) {
    *os << c.label;
}

class ArchiveUrl : public ::testing::TestWithParam<ArchiveUrlCase> {};

// The environment replaces the built-in default, so it is the default that the file overrides.
TEST_P(ArchiveUrl, FileThenTheDefaultTheEnvironmentMayReplace) {
    const ArchiveUrlCase& c = GetParam();
    const ScopedEnvironment environment("QARLIN_DEFAULT_SCHEDULE_ARCHIVE_URL", c.environment);
    const TempDataFolder folder;
    Settings settings(folder.filePath(u"Qarlin/Qarlin.conf"_s));
    if (c.stored != nullptr) {
        ASSERT_TRUE(settings.setScheduleArchiveUrl(QString::fromUtf16(c.stored)));
    }
    EXPECT_EQ(settings.scheduleArchiveUrl(), QString::fromUtf16(c.expected));
    EXPECT_EQ(settings.source(Settings::scheduleArchiveUrlKey), c.source);
    EXPECT_EQ(Settings::defaultScheduleArchiveUrl(), c.environment.isEmpty()
                                                         ? u"http://127.0.0.1:8642/download/showtime.zip"_s
                                                         : QString::fromUtf8(c.environment));
}

// QByteArray() is null and means unset, while "" makes an empty array that is not null, so the
// first two rows are different environments with the same result. An empty variable must not turn
// the default into an empty URL.
INSTANTIATE_TEST_SUITE_P(
    Table, ArchiveUrl,
    ::testing::Values(ArchiveUrlCase{"NothingSet", QByteArray(), nullptr,
                                     u"http://127.0.0.1:8642/download/showtime.zip", Settings::Source::Default},
                      ArchiveUrlCase{"EmptyInTheEnvironmentIsUnset", "", nullptr,
                                     u"http://127.0.0.1:8642/download/showtime.zip", Settings::Source::Default},
                      ArchiveUrlCase{"Environment", "http://127.0.0.1:5/download/showtime.zip", nullptr,
                                     u"http://127.0.0.1:5/download/showtime.zip", Settings::Source::Default},
                      ArchiveUrlCase{"FileWins", "http://127.0.0.1:5/download/showtime.zip",
                                     u"http://tv.example/showtime.zip", u"http://tv.example/showtime.zip",
                                     Settings::Source::File}),
    [](const ::testing::TestParamInfo<ArchiveUrlCase>& info) { return info.param.label; });

TEST(Settings, ValuesPersistInTheIniFile) {
    const TempDataFolder folder;
    const QString path = folder.filePath(u"Qarlin/Qarlin.conf"_s);
    // Every access builds a new Settings, so no object can answer from a value it was given
    // itself.
    ASSERT_TRUE(Settings(path).setScheduleArchiveUrl(u"http://tv.example/download/showtime.zip"_s));
    EXPECT_EQ(Settings(path).scheduleArchiveUrl(), u"http://tv.example/download/showtime.zip"_s);
    // Checks the raw text as well, since a round trip alone would also pass with another key name
    // or an escaped URL. Renaming the key would make files that users already have lose their
    // setting.
    EXPECT_TRUE(readFile(path).contains("ScheduleArchiveUrl=http://tv.example/download/showtime.zip"));
}

// What the file says and what is used: a zone that does not exist, or is no IANA name, counts as
// not set and gives the system's zone.
struct ZoneCase {
    // The unknown flag separates the two ways of getting the system's zone: nothing usable was
    // asked for (absent or empty), or a name was given that is not accepted.
    const char* label;
    const char16_t* stored; // null: not in the file
    QByteArray used;        // empty: the system's zone
    bool unknown;
};

void PrintTo(const ZoneCase& c, std::ostream* os) {
    *os << c.label;
}

class TimeZoneSetting : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(TimeZoneSetting, NamesAnIanaZoneOrFallsBackToTheSystemsZone) {
    const TempDataFolder folder;
    Settings settings(folder.filePath(u"Qarlin/Qarlin.conf"_s));
    if (GetParam().stored != nullptr) {
        ASSERT_TRUE(settings.setTimeZone(QString::fromUtf16(GetParam().stored)));
    }
    // The system's zone is asked for at run time, so the rows hold on a machine set to any
    // readable zone.
    const QByteArray used = GetParam().used.isEmpty() ? QTimeZone::systemTimeZoneId() : GetParam().used;
    EXPECT_EQ(settings.timeZone().id(), used);
    EXPECT_EQ(settings.timeZoneUnknown(), GetParam().unknown);
    // The source follows the value in use, not the presence of the key: with Mars/Olympus_Mons in
    // the file it is still Default.
    EXPECT_EQ(settings.source(Settings::timeZoneKey),
              GetParam().used.isEmpty() ? Settings::Source::Default : Settings::Source::File);
}

// Blanks around a name are dropped, so " Europe/Berlin " gives Europe/Berlin, but case is not
// corrected: asia/shanghai is unknown even though Asia/Shanghai exists.
INSTANTIATE_TEST_SUITE_P(Table, TimeZoneSetting,
                         ::testing::Values(ZoneCase{"NotSet", nullptr, {}, false}, ZoneCase{"Empty", u"", {}, false},
                                           ZoneCase{"Shanghai", u"Asia/Shanghai", "Asia/Shanghai", false},
                                           ZoneCase{"BlanksAround", u" Europe/Berlin ", "Europe/Berlin", false},
                                           ZoneCase{"NoSuchZone", u"Mars/Olympus_Mons", {}, true},
                                           ZoneCase{"OffsetIsNoIanaName", u"UTC+08:00", {}, true},
                                           ZoneCase{"WrongCase", u"asia/shanghai", {}, true}),
                         [](const ::testing::TestParamInfo<ZoneCase>& info) { return info.param.label; });

// IANA names are the zones and links of the zone database, also those Qt reads but leaves off
// its list (Etc/UTC, the Etc/GMT offsets, older links); the database's other files, POSIX rules
// and Qt's own offset names are none.
struct ZoneNameCase {
    const char* name;
    bool known;
};

void PrintTo(const ZoneNameCase& c, std::ostream* os) {
    *os << '"' << c.name << '"';
}

class ZoneName : public ::testing::TestWithParam<ZoneNameCase> {};

TEST_P(ZoneName, IsAZoneOrLinkOfTheDatabase) {
    const std::optional<QTimeZone> zone = Settings::knownTimeZone(QString::fromUtf8(GetParam().name));
    ASSERT_EQ(zone.has_value(), GetParam().known);
    if (zone) {
        // The zone must keep the name it was asked by, without outer blanks: "PRC" has to come
        // back as PRC and not as the zone it links to, and " UTC " as UTC.
        EXPECT_EQ(zone->id(), QByteArray(GetParam().name).trimmed());
    }
}

// The refused rows are near misses of several kinds: a folder of the database (Asia), a trailing
// slash, a tab inside the name, wrong case, a misspelling, and files that are not zones (zone.tab,
// tzdata.zi). Others, such as CN, Beijing Time, Z and LMT, are words that occur in the database's
// text files, so finding a word there is not enough to make it a name.
INSTANTIATE_TEST_SUITE_P(
    Table, ZoneName,
    ::testing::Values(ZoneNameCase{"Asia/Shanghai", true}, ZoneNameCase{"Etc/UTC", true},
                      ZoneNameCase{"Etc/GMT-8", true}, ZoneNameCase{"UTC", true}, ZoneNameCase{" UTC ", true},
                      ZoneNameCase{"PRC", true}, ZoneNameCase{"US/Eastern", true}, ZoneNameCase{"Etc/Zulu", true},
                      ZoneNameCase{"", false}, ZoneNameCase{" ", false}, ZoneNameCase{"utc", false},
                      ZoneNameCase{"Asia", false}, ZoneNameCase{"Asia/", false}, ZoneNameCase{"Asia/Shanghai/", false},
                      ZoneNameCase{"Asia/Shanghai\tX", false}, ZoneNameCase{"CN", false},
                      ZoneNameCase{"+3114+12128", false}, ZoneNameCase{"Beijing Time", false}, ZoneNameCase{"#", false},
                      ZoneNameCase{"Z", false}, ZoneNameCase{"L", false}, ZoneNameCase{"LMT", false},
                      ZoneNameCase{"8:5:43", false}, ZoneNameCase{"CST-8", false}, ZoneNameCase{"UTC+08:00", false},
                      ZoneNameCase{"posixrules", false}, ZoneNameCase{"posix/Asia/Shanghai", false},
                      ZoneNameCase{"right/UTC", false}, ZoneNameCase{"zone.tab", false},
                      ZoneNameCase{"tzdata.zi", false}, ZoneNameCase{"Asia/Shangai", false}),
    [](const ::testing::TestParamInfo<ZoneNameCase>& info) {
        // GoogleTest wants unique labels of letters, digits and underscores. With every other
        // character replaced, " " and "#" would both become "_", so the index goes in front: " UTC
        // ", at index 4, is labelled 4__UTC_.
        std::string label = std::to_string(info.index) + "_";
        // The cast is needed because isalnum is undefined for negative values, which a plain char
        // can hold.
        for (const char c : std::string(info.param.name))
            label += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
        return label;
    });

// The zone check reads the database itself where Qt would build its whole list of zones; every
// zone Qt lists (but its own "UTC+08:00" offsets) stays known, and no file of the posix/ and
// right/ trees (which Qt reads but does not list) becomes a name.
TEST(Settings, KnowsEveryZoneQtListsAndNoFileOfThePosixOrRightTrees) {
    const QList<QByteArray> listed = QTimeZone::availableTimeZoneIds();
    // Without a lower limit the loop would pass with nothing checked if Qt found no zones.
    ASSERT_GT(listed.size(), 300);
    for (const QByteArray& id : listed) {
        // Only names with a sign after UTC are left out; plain "UTC" is still checked.
        if (!id.startsWith("UTC+") && !id.startsWith("UTC-")) {
            ASSERT_TRUE(Settings::knownTimeZone(QString::fromUtf8(id)).has_value()) << id.constData();
        }
    }
    // The slash at the end matters: its length is cut off below, so
    // /usr/share/zoneinfo/posix/Asia/Shanghai becomes posix/Asia/Shanghai. Without it the names
    // would begin with a slash and be refused for that alone.
    const QString database = u"/usr/share/zoneinfo/"_s;
    int files = 0;
    for (const char16_t* tree : {u"posix", u"right"}) {
        // A tree that does not exist gives an iterator with no entries, so this needs no check of
        // its own; the file count shows afterwards whether anything was tested.
        QDirIterator iterator(database + QString::fromUtf16(tree), QDir::Files, QDirIterator::Subdirectories);
        while (iterator.hasNext()) {
            const QString name = iterator.next().sliced(database.size());
            ++files;
            ASSERT_FALSE(Settings::knownTimeZone(name).has_value()) << name.toStdString();
        }
    }
    // Reached only if Qt's own zones passed, since a failed ASSERT leaves the test. Skipping makes
    // it visible that the second half had nothing to check.
    if (files == 0)
        GTEST_SKIP() << "this zone database has no posix/ or right/ tree; only Qt's zones were checked";
}

// A system zone Qt cannot read (TZ with a misspelt or made-up name) gives UTC and is named, so
// that writers can refuse; a usable setting, or a readable system zone, leaves nothing to name.
struct SystemZoneCase {
    // The used zone and the name to report are separate, because an unreadable system zone gives
    // UTC while the name from TZ is what has to be shown.
    const char* label;
    const char* tz;
    const char16_t* setting; // null: not in the file
    QByteArray used;
    const char* unreadable; // null: nothing to name
};

void PrintTo(const SystemZoneCase& c, std::ostream* os) {
    *os << c.label;
}

class UnreadableSystemZone : public ::testing::TestWithParam<SystemZoneCase> {};

TEST_P(UnreadableSystemZone, GivesUtcAndIsNamedUnlessTheSettingNamesAZone) {
    const SystemZoneCase& c = GetParam();
    // TZ has to be in place before Settings is built or asked, as it decides what Qt takes for the
    // system's zone.
    const ScopedEnvironment tz("TZ", c.tz);
    const TempDataFolder folder;
    Settings settings(folder.filePath(u"Qarlin/Qarlin.conf"_s));
    if (c.setting != nullptr) {
        ASSERT_TRUE(settings.setTimeZone(QString::fromUtf16(c.setting)));
    }
    EXPECT_TRUE(settings.timeZone().isValid());
    EXPECT_EQ(settings.timeZone().id(), c.used);
    const std::optional<QString> named = settings.unreadableSystemZone();
    // Whole optionals are compared, so "nothing to name" cannot be confused with an empty name.
    EXPECT_EQ(named, c.unreadable == nullptr ? std::nullopt : std::optional<QString>(QString::fromUtf8(c.unreadable)));
}

// In UnknownSettingToo both steps fail: the setting is not a zone, so the system's is tried, that
// cannot be read either, and the result is UTC with Foo/Bar named, not the setting. PosixRule
// shows that the system's zone is judged less strictly than the setting: CST-8 is usable from TZ,
// although knownTimeZone() refuses it as a name.
INSTANTIATE_TEST_SUITE_P(
    Table, UnreadableSystemZone,
    ::testing::Values(SystemZoneCase{"Misspelt", "Asia/Shangai", nullptr, "UTC", "Asia/Shangai"},
                      SystemZoneCase{"MadeUp", "Foo/Bar", nullptr, "UTC", "Foo/Bar"},
                      SystemZoneCase{"UnknownSettingToo", "Foo/Bar", u"Mars/Olympus_Mons", "UTC", "Foo/Bar"},
                      SystemZoneCase{"SettingMakesItUsable", "Asia/Shangai", u"Asia/Shanghai", "Asia/Shanghai",
                                     nullptr},
                      SystemZoneCase{"ReadableSystemZone", "Europe/Berlin", nullptr, "Europe/Berlin", nullptr},
                      SystemZoneCase{"PosixRule", "CST-8", nullptr, "CST-8", nullptr}),
    [](const ::testing::TestParamInfo<SystemZoneCase>& info) { return info.param.label; });

struct LeadCase {
    const char* label;
    const char16_t* stored; // null: not in the file
    int used;
};

void PrintTo(const LeadCase& c, std::ostream* os) {
    *os << c.label;
}

class ReminderLeadSetting : public ::testing::TestWithParam<LeadCase> {};

TEST_P(ReminderLeadSetting, IsWholeMinutesFromZeroToAnHourElseTheDefault) {
    const TempDataFolder folder;
    const QString path = folder.filePath(u"Qarlin/Qarlin.conf"_s);
    if (GetParam().stored != nullptr) {
        // Written as a user would edit the file, so values the setter never writes are tried too.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        // The file is closed when this block ends and the QFile is destroyed, so the text is
        // written out before Settings reads it below.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // QSettings keeps keys without a group under [General] in an INI file, which is where the
        // reader looks for this one.
        file.write("[General]\nReminderLeadMinutes=" + QString::fromUtf16(GetParam().stored).toUtf8() + '\n');
    }
    EXPECT_EQ(Settings(path).reminderLeadMinutes(), GetParam().used);
}

// Values out of range are dropped, not moved to the nearest limit: 61 gives 0, not 60. Fractions
// are not cut either, as 2.5 gives 0 and not 2. Both ends of the range, 0 and 60, are allowed.
INSTANTIATE_TEST_SUITE_P(Table, ReminderLeadSetting,
                         ::testing::Values(LeadCase{"NotSet", nullptr, 0}, LeadCase{"Zero", u"0", 0},
                                           LeadCase{"Ten", u"10", 10}, LeadCase{"AnHour", u"60", 60},
                                           LeadCase{"OverAnHour", u"61", 0}, LeadCase{"Negative", u"-5", 0},
                                           LeadCase{"NotANumber", u"soon", 0}, LeadCase{"Fraction", u"2.5", 0},
                                           LeadCase{"Empty", u"", 0}),
                         [](const ::testing::TestParamInfo<LeadCase>& info) { return info.param.label; });

TEST(Settings, EachValueIsWrittenBesideTheOthers) {
    const TempDataFolder folder;
    const QString path = folder.filePath(u"Qarlin/Qarlin.conf"_s);
    Settings settings(path);
    // Four setters write to one file in turn; one that wrote only its own key would lose those
    // before it. Each value differs from its default (the lead is 15, not 0), so a lost one cannot
    // go unnoticed.
    ASSERT_TRUE(settings.setScheduleArchiveUrl(u"https://tv.example/showtime.zip"_s));
    ASSERT_TRUE(settings.setTimeZone(u"Asia/Shanghai"_s));
    ASSERT_TRUE(settings.setReminderLeadMinutes(15));
    ASSERT_TRUE(settings.setCarrierProxy(u"10.0.0.172:80"_s));
    // A second object on the same path reads the values back while the first still exists, so they
    // must have reached the file without waiting for its destructor.
    const Settings again(path);
    EXPECT_EQ(again.scheduleArchiveUrl(), u"https://tv.example/showtime.zip"_s);
    EXPECT_EQ(again.timeZone().id(), QByteArray("Asia/Shanghai"));
    EXPECT_EQ(again.reminderLeadMinutes(), 15);
    EXPECT_EQ(again.carrierProxy(), u"10.0.0.172:80"_s);
}

// Each text is put to both checks, as the two overlap without either containing the other's rules.
struct AddressCase {
    const char* text;
    bool archiveUrl;
    bool proxy;
};

class SettingAddresses : public ::testing::TestWithParam<AddressCase> {};

TEST_P(SettingAddresses, ArchiveUrlsAreHttpWithAHostAndProxiesAHostOrAProxyUrl) {
    const QString text = QString::fromUtf8(GetParam().text);
    EXPECT_EQ(Settings::isArchiveUrl(text), GetParam().archiveUrl) << GetParam().text;
    EXPECT_EQ(Settings::isProxy(text), GetParam().proxy) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingAddresses,
    ::testing::Values(AddressCase{"http://127.0.0.1:8642/download/showtime.zip", true, true},
                      AddressCase{"https://tv.example/showtime.zip", true, true},
                      AddressCase{"ftp://tv.example/showtime.zip", false, false},
                      AddressCase{"file:///tmp/showtime.zip", false, false}, AddressCase{"http://", false, false},
                      AddressCase{"tv.example/showtime.zip", false, false}, AddressCase{"10.0.0.172:80", false, true},
                      AddressCase{"proxy.example", false, true}, AddressCase{"socks5h://127.0.0.1:1080", false, true},
                      AddressCase{"10.0.0.172:0", false, false}, AddressCase{"10.0.0.172:http", false, false},
                      AddressCase{"user@10.0.0.172:80", false, false}, AddressCase{"has space:80", false, false}));

} // namespace
