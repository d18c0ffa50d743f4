// 设置 from the frame (its menu item and Ctrl+,): what the dialog changed takes effect without a
// restart, and a changed source or zone offers an update at once.
#include "FrameFixture.h"

#include "gui/app/Commands.h"
#include "gui/probe/WidgetProbe.h"

#include "core/booking/ReminderService.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace qarlin::gui::test {
namespace {

struct SettingsChange {
    const char* name;
    QStringList written;         // what the dialog wrote
    bool offered;                // the frame asks whether to update now
    bool updateAnswer;           // the answer
    std::vector<int> updateRuns; // after the first one at start
};

void PrintTo(const SettingsChange& c, std::ostream* os) {
    *os << c.name;
}

class SettingsCommand : public FrameFixture, public ::testing::WithParamInterface<SettingsChange> {};

TEST_P(SettingsCommand, AppliesWhatChangedAndOffersAnUpdateForTheListings) {
    installWeek();
    build();
    ASSERT_TRUE(qarlin::test::showActive(frame()));
    startAndSettle();
    int runs = 0;
    dialogs.settingsRun = [&](QWidget*) {
        ++runs;
        if (GetParam().written.contains(Settings::reminderLeadMinutesKey))
            settings.setReminderLeadMinutes(7);
        return GetParam().written;
    };
    boxes.showAnswers.push_back(GetParam().updateAnswer);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_Comma, Qt::ControlModifier);
    settle();
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(boxes.shown.size(), GetParam().offered ? 1 : 0);
    if (GetParam().offered) {
        EXPECT_EQ(boxes.shown[0].text, u"节目表来源或时区已更改，是否现在更新节目表？"_s);
        EXPECT_EQ(boxes.shown[0].buttons, MessageBoxes::Buttons::OkCancel);
    }
    if (GetParam().updateRuns.size() > 1) {
        ASSERT_TRUE(waitForUpdates(2));
    }
    EXPECT_EQ(dialogs.updateModes, GetParam().updateRuns);
    EXPECT_EQ(app().reminders().leadMinutes(), GetParam().written.contains(Settings::reminderLeadMinutesKey) ? 7 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsCommand,
    ::testing::Values(SettingsChange{"Cancelled", {}, false, false, {0}},
                      SettingsChange{"LeadTime", {Settings::reminderLeadMinutesKey}, false, false, {0}},
                      SettingsChange{"ProxyOnly", {Settings::carrierProxyKey}, false, false, {0}},
                      SettingsChange{"GuideSourceUpdated", {Settings::xmltvSourceKey}, true, true, {0, 1}},
                      SettingsChange{
                          "ZoneNotNow", {Settings::timeZoneKey, Settings::reminderLeadMinutesKey}, true, false, {0}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace qarlin::gui::test
