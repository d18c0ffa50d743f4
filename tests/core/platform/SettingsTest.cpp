#include "core/platform/Settings.h"

#include "support/ScopedEnvironment.h"
#include "support/TempDataFolder.h"

#include <gtest/gtest.h>

using namespace qarlin;
using namespace qarlin::test;
using namespace Qt::StringLiterals;

namespace {

TEST(Settings, BuiltInDefaultsServeTheDemoServerWithoutAProxy) {
    const ScopedEnvironment none("http_proxy", QByteArray());
    const TempDataFolder folder;
    const Settings settings(folder.filePath(u"Qarlin.conf"_s));
    EXPECT_EQ(settings.scheduleArchiveUrl(), u"http://127.0.0.1:8642/download/showtime.zip"_s);
    EXPECT_EQ(settings.carrierProxy(), QString());
    EXPECT_TRUE(Settings::defaultPath().endsWith(u"/Qarlin/Qarlin.conf"_s));
}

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

TEST(Settings, ValuesPersistInTheIniFile) {
    const TempDataFolder folder;
    const QString path = folder.filePath(u"Qarlin/Qarlin.conf"_s);
    ASSERT_TRUE(Settings(path).setScheduleArchiveUrl(u"http://tv.example/download/showtime.zip"_s));
    EXPECT_EQ(Settings(path).scheduleArchiveUrl(), u"http://tv.example/download/showtime.zip"_s);
    EXPECT_TRUE(readFile(path).contains("ScheduleArchiveUrl=http://tv.example/download/showtime.zip"));
}

} // namespace
