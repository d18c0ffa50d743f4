// The first start asks where the listings come from only with no week installed and the source
// still the built-in default, and only once.
#include "FrameFixture.h"

#include "gui/probe/WidgetProbe.h"

using namespace Qt::StringLiterals;

namespace qarlin::gui::test {
namespace {

struct FirstRunCase {
    const char* name;
    bool weekInstalled;
    const char* chosenKey; // a source in the settings file; nullptr: the built-in default
    bool asked;
};

void PrintTo(const FirstRunCase& c, std::ostream* os) {
    *os << c.name;
}

class FirstRun : public FrameFixture, public ::testing::WithParamInterface<FirstRunCase> {};

TEST_P(FirstRun, AsksOnlyWithoutAWeekAndASourceAndOnlyOnce) {
    if (GetParam().weekInstalled)
        installWeek();
    if (GetParam().chosenKey != nullptr) {
        ASSERT_TRUE(settings.write(QString::fromLatin1(GetParam().chosenKey), u"http://127.0.0.1:1/showtime.zip"_s));
    }
    build();
    startAndSettle();
    EXPECT_EQ(dialogs.firstRunRuns, GetParam().asked ? 1 : 0);
    // Asked before the first update, whose download then uses the answer.
    ASSERT_FALSE(dialogs.updateModes.empty());

    destroy();
    build();
    startAndSettle();
    EXPECT_EQ(dialogs.firstRunRuns, GetParam().asked ? 1 : 0) << "asked once, whatever the answer";
}

INSTANTIATE_TEST_SUITE_P(Table, FirstRun,
                         ::testing::Values(FirstRunCase{"NoWeekDefaultSource", false, nullptr, true},
                                           FirstRunCase{"NoWeekArchiveChosen", false, "ScheduleArchiveUrl", false},
                                           FirstRunCase{"NoWeekGuideChosen", false, "XmltvSource", false},
                                           FirstRunCase{"WeekDefaultSource", true, nullptr, false},
                                           FirstRunCase{"WeekArchiveChosen", true, "ScheduleArchiveUrl", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace qarlin::gui::test
