// A guide source's week is imported again at start when it is a day old, from elsewhere or in
// another zone, and once a day while the program runs.
#include "FrameFixture.h"

#include "gui/app/GuideRefreshTimer.h"

#include "core/schedule/WeekOrigin.h"

using namespace Qt::StringLiterals;

namespace qarlin::gui::test {
namespace {

const QString guide = u"https://epg.example/guide.xml.gz"_s;

struct StartCase {
    const char* name;
    QString configured; // XmltvSource
    std::optional<WeekOrigin> origin;
    int firstMode;
};

void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

class GuideRefreshAtStart : public FrameFixture, public ::testing::WithParamInterface<StartCase> {};

TEST_P(GuideRefreshAtStart, DownloadsOnlyWhenTheWeekIsNotFreshFromTheSource) {
    installWeek();
    if (GetParam().origin) {
        WeekOrigin origin = *GetParam().origin;
        origin.importedAt += clock.nowSecs();
        ASSERT_TRUE(origin.write(store.currentWeekFolder()));
    }
    if (!GetParam().configured.isEmpty()) {
        ASSERT_TRUE(settings.setXmltvSource(GetParam().configured));
    }
    build();
    startAndSettle();
    EXPECT_EQ(dialogs.updateModes, std::vector<int>{GetParam().firstMode});
}

constexpr std::int64_t hour = 3600;

INSTANTIATE_TEST_SUITE_P(
    Table, GuideRefreshAtStart,
    ::testing::Values(StartCase{"ArchiveSource", {}, std::nullopt, 0},
                      StartCase{"FreshFromTheGuide", guide, WeekOrigin{u"Asia/Shanghai"_s, guide, -hour}, 0},
                      StartCase{"ADayOld", guide, WeekOrigin{u"Asia/Shanghai"_s, guide, -25 * hour}, 1},
                      StartCase{"FromTheArchive", guide, std::nullopt, 1},
                      StartCase{"InAnotherZone", guide, WeekOrigin{u"Europe/Berlin"_s, guide, -hour}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// While it runs: the hourly check imports the guide once its week is a day old, and not again
// within a day when that import did not mend it (a guide that cannot be fetched).
TEST_F(FrameFixture, AGuideSourceIsImportedAgainOnceADay) {
    installWeek();
    const WeekOrigin fresh{u"Asia/Shanghai"_s, guide, clock.nowSecs()};
    ASSERT_TRUE(fresh.write(store.currentWeekFolder()));
    ASSERT_TRUE(settings.setXmltvSource(guide));
    build();
    startAndSettle();
    ASSERT_EQ(dialogs.updateModes, std::vector<int>{0});
    EXPECT_TRUE(app().guideRefresh().isActive());

    clock.advanceMs(23 * hour * 1000);
    app().guideRefresh().check();
    settle();
    EXPECT_EQ(dialogs.updateModes, std::vector<int>{0}) << "a day has not passed";

    clock.advanceMs(2 * hour * 1000);
    app().guideRefresh().check();
    ASSERT_TRUE(waitForUpdates(2));
    EXPECT_EQ(dialogs.updateModes, (std::vector<int>{0, 1}));

    // The scripted import changed nothing on disk: still due, but not again the same day.
    clock.advanceMs(hour * 1000);
    app().guideRefresh().check();
    settle();
    EXPECT_EQ(dialogs.updateModes, (std::vector<int>{0, 1}));
}

} // namespace
} // namespace qarlin::gui::test
