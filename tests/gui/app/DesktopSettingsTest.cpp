// The desktop program reads its clock's zone and the reminders' lead time from Qarlin.conf.
#include "FrameFixture.h"

#include "gui/app/Commands.h"
#include "gui/booking/BookingPage.h"
#include "gui/controls/PageTabControl.h"
#include "gui/preview/PreviewPage.h"
#include "gui/preview/ProgramListBox.h"
#include "gui/probe/WidgetProbe.h"

#include "core/platform/Clock.h"
#include "core/schedule/WeekModel.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDataFolder.h"

#include <QDateTime>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;
using namespace qarlin;
using namespace qarlin::gui;
using namespace qarlin::gui::test;

namespace {

using DesktopSettingsTest = FrameFixture;

// Kiritimati's and Pago Pago's clocks are 25 hours apart, so their days always differ: the tab
// the program opens on shows which zone its own clock keeps.
TEST_F(DesktopSettingsTest, TheProgramsClockKeepsTheZoneOfTheSetting) {
    systemClock = true;
    std::vector<int> todays;
    for (const char* zone : {"Pacific/Kiritimati", "Pacific/Pago_Pago"}) {
        ASSERT_TRUE(settings.setTimeZone(QString::fromLatin1(zone)));
        build();
        const int expected = WeekModel(SystemClock(QTimeZone(zone))).todayTab();
        EXPECT_EQ(frame().previewPage().selectedTab(), expected) << zone;
        todays.push_back(expected);
        destroy();
    }
    EXPECT_NE(todays[0], todays[1]);
}

// A zone the file names but that does not exist: a warning in the log and the system's zone.
TEST_F(DesktopSettingsTest, AnUnknownZoneInTheSettingIsTheSystemsWithAWarning) {
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type == QtWarningMsg)
                warnings.append(message);
        });
    systemClock = true;
    ASSERT_TRUE(settings.setTimeZone(u"Mars/Olympus_Mons"_s));
    build();
    qInstallMessageHandler(previous);
    EXPECT_EQ(frame().previewPage().selectedTab(), WeekModel(SystemClock()).todayTab());
    EXPECT_EQ(warnings.filter(u"\"Mars/Olympus_Mons\""_s).size(), 1) << warnings.join(u'\n').toStdString();
}

// A system zone Qt cannot read, and no usable TimeZone: the program does not start, and a message
// box names the zone and how to set one; with the zone known it starts without a word.
struct StartZoneCase {
    const char* name;
    const char* tz;
    const char16_t* setting; // null: not in the file
    bool refused;
};

void PrintTo(const StartZoneCase& c, std::ostream* os) {
    *os << c.name;
}

class DesktopStartZone : public ::testing::TestWithParam<StartZoneCase> {};

TEST_P(DesktopStartZone, AnUnreadableSystemZoneKeepsTheProgramFromStarting) {
    const StartZoneCase& c = GetParam();
    const qarlin::test::ScopedEnvironment tz("TZ", c.tz);
    const qarlin::test::TempDataFolder folder;
    Settings settings(folder.filePath(u"Qarlin.conf"_s));
    if (c.setting != nullptr) {
        ASSERT_TRUE(settings.setTimeZone(QString::fromUtf16(c.setting)));
    }
    ScriptedMessageBoxes boxes;
    EXPECT_EQ(DesktopApp::refusesZone(settings, boxes), c.refused);
    ASSERT_EQ(boxes.shown.size(), c.refused ? 1 : 0);
    if (c.refused) {
        EXPECT_TRUE(boxes.shown[0].text.contains(u"“"_s + QString::fromLatin1(c.tz) + u"”"_s))
            << boxes.shown[0].text.toStdString();
        EXPECT_TRUE(boxes.shown[0].text.contains(u"config set TimeZone"_s)) << boxes.shown[0].text.toStdString();
        EXPECT_EQ(boxes.shown[0].caption, u"卡林"_s);
        EXPECT_EQ(boxes.shown[0].icon, MessageBoxes::Icon::Warning);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DesktopStartZone,
                         ::testing::Values(StartZoneCase{"Misspelt", "Asia/Shangai", nullptr, true},
                                           StartZoneCase{"MadeUp", "Foo/Bar", u"Mars/Olympus_Mons", true},
                                           StartZoneCase{"SettingMakesItUsable", "Asia/Shangai", u"Asia/Shanghai",
                                                         false},
                                           StartZoneCase{"ReadableSystemZone", "Asia/Shanghai", nullptr, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A booking made in the frame is armed ReminderLeadMinutes before its start, with its start time.
TEST_F(DesktopSettingsTest, RemindersComeTheLeadTimeBeforeTheStart) {
    ASSERT_TRUE(settings.setReminderLeadMinutes(10));
    installWeek();
    build();
    ASSERT_TRUE(qarlin::test::showActive(frame()));
    startAndSettle();
    PreviewPage& page = frame().previewPage();
    const int row = selectFutureRow();
    ASSERT_GE(row, 0);
    const ProgramEntry& entry = *page.programList(page.selectedTab())->entryAt(row);
    clock.setNowMs((entry.start - 3600) * 1000);
    frame().runCommand(Command::Book);
    settle();
    frame().pageTabs().setCurrentIndex(1); // the booked list learns of it, the reminder thread arms it
    settle();
    ASSERT_EQ(frame().bookingPage().bookedListBox()->count(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return scheduler.lastArmed().has_value(); }, 10000));
    const auto [due, text] = *scheduler.lastArmed();
    EXPECT_EQ(due.toSecsSinceEpoch(), entry.start - 600);
    const QString begins = QDateTime::fromSecsSinceEpoch(entry.start, clock.timeZone()).toString(u"HH:mm"_s);
    EXPECT_TRUE(text.endsWith(u"（"_s + begins + u" 开始）"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(entry.title)) << text.toStdString();
}

} // namespace
