// The actions of a reminder in the desktop program, chosen on a notification server the test
// plays on a D-Bus daemon of its own: "打开" brings the window up on the programme's row,
// "稍后提醒" reminds again five minutes later.
#include "FrameFixture.h"

#include "gui/controls/PageTabControl.h"
#include "gui/preview/PreviewPage.h"
#include "gui/preview/ProgramListBox.h"

#include "core/booking/BookedProgram.h"
#include "core/booking/ReminderRecord.h"
#include "core/schedule/ListingLoader.h"
#include "core/schedule/OnAir.h"
#include "core/schedule/WeekModel.h"
#include "desktop/DesktopNotificationScheduler.h"
#include "support/FakeNotificationServer.h"

#include <QDBusConnection>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace qarlin;
using namespace qarlin::gui;
using namespace qarlin::gui::test;
using qarlin::test::FakeNotificationServer;
using qarlin::test::PrivateBus;

namespace {

class ReminderActions : public FrameFixture {
protected:
    void SetUp() override {
        ASSERT_FALSE(bus.address().isEmpty()) << bus.problem().toStdString();
        server = std::make_unique<FakeNotificationServer>(
            QDBusConnection::connectToBus(bus.address(), u"qarlin-fake-server"_s), QStringList{u"actions"_s});
        ASSERT_TRUE(server->isRegistered());
        desktop = std::make_unique<DesktopNotificationScheduler>(
            clock, wake, QDBusConnection::connectToBus(bus.address(), u"qarlin-desktop"_s), 10ms);
        customScheduler = desktop.get();
        installWeek();
        ListingLoader(store, clock.timeZone()).loadAllListings(catalog);
    }
    void TearDown() override {
        destroy();
        desktop.reset();
        server.reset();
        QDBusConnection::disconnectFromBus(u"qarlin-desktop"_s);
        QDBusConnection::disconnectFromBus(u"qarlin-fake-server"_s);
    }
    // A reminder of `programme` shown now; the id the server gave it.
    uint remind(const RemindedProgramme& programme) {
        const std::size_t before = server->notifications().size();
        desktop->armReminder(QDateTime::fromSecsSinceEpoch(clock.nowSecs(), clock.timeZone()), u"卡林"_s,
                             programme.channel + u' ' + programme.timeText + u' ' + programme.title, {programme});
        if (!server->waitForNotifications(before + 1))
            return 0;
        return server->notifications().back().id;
    }
    RemindedProgramme programmeOf(const Channel& channel, int day, std::size_t row) const {
        const ProgramEntry& entry = *channel.days[static_cast<std::size_t>(day)][row];
        const std::optional<std::int64_t> until = ChannelAirtimes(channel).endOf(entry.start);
        return {channel.displayName, bookedDayName(day) + u' ' + entry.timeText.toString(), entry.title.toString(),
                entry.start, until.value_or(0)};
    }

    PrivateBus bus;
    WakeEvent wake;
    std::unique_ptr<FakeNotificationServer> server;
    std::unique_ptr<DesktopNotificationScheduler> desktop;
    ChannelCatalog catalog; // the installed week, as the program reads it
};

// From the booking page, on another channel and another day than shown: the listings page comes
// back with that channel selected, that day's tab and the row selected.
TEST_F(ReminderActions, OpenShowsTheProgrammesRow) {
    build();
    startAndSettle();
    frame().pageTabs().setCurrentIndex(1);
    ASSERT_TRUE(frame().isBookingPageShown());

    const Channel& channel = catalog.groups()[1].channels.front();
    constexpr int friday = 4;
    const std::size_t row = 5;
    ASSERT_GT(channel.days[friday].size(), row);
    const uint id = remind(programmeOf(channel, friday, row));
    ASSERT_NE(id, 0u);
    PreviewPage& page = frame().previewPage();
    ASSERT_NE(page.currentChannel(), &channel);
    server->invokeAction(id, u"open"_s);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !frame().isBookingPageShown(); }, 20000));
    EXPECT_EQ(page.currentChannel()->displayName, channel.displayName);
    EXPECT_EQ(page.selectedTab(), WeekModel::tabIndex(friday));
    EXPECT_EQ(page.programList(WeekModel::tabIndex(friday))->currentSelection(), static_cast<int>(row));
    EXPECT_TRUE(frame().isVisible());
}

// 稍后提醒 on the programme on the air: noted in the record, and at its instant the reminder comes
// again with how long the programme has been on, offering its actions again.
TEST_F(ReminderActions, SnoozeRemindsAgainFiveMinutesLater) {
    build();
    startAndSettle();
    const Channel& channel = catalog.groups().front().channels.front();
    const OnAir air = OnAir::at(channel, clock.nowSecs());
    ASSERT_TRUE(air.current);
    ASSERT_GT(air.until().value_or(0), clock.nowSecs() + 300) << "the sample row on the air ends too soon";
    const DayList& rows = channel.days[static_cast<std::size_t>(air.current.dayIndex)];
    const auto at =
        std::find_if(rows.begin(), rows.end(), [&](const DayRow& r) { return r.get() == air.current.entry; });
    const RemindedProgramme programme =
        programmeOf(channel, air.current.dayIndex, static_cast<std::size_t>(at - rows.begin()));
    const uint id = remind(programme);
    ASSERT_NE(id, 0u);
    server->invokeAction(id, u"snooze"_s);

    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            ReminderRecord record(data.path());
            record.load();
            return !record.pendingSnoozes().empty();
        },
        20000));
    ReminderRecord record(data.path());
    record.load();
    ASSERT_EQ(record.pendingSnoozes().size(), 1u);
    EXPECT_EQ(record.pendingSnoozes()[0].due, clock.nowSecs() + 300);
    EXPECT_EQ(record.pendingSnoozes()[0].programme, programme);

    const std::size_t shown = server->notifications().size();
    clock.setNowMs((clock.nowSecs() + 300) * 1000);
    ASSERT_TRUE(server->waitForNotifications(shown + 1));
    const FakeNotificationServer::Notification& again = server->notifications().back();
    const QString minutes = QString::number((clock.nowSecs() - programme.start) / 60);
    EXPECT_EQ(again.body, programme.channel + u' ' + programme.timeText + u' ' + programme.title + u"（已开始"_s +
                              minutes + u"分钟）"_s);
    EXPECT_EQ(again.actions, (QStringList{u"snooze"_s, u"稍后提醒"_s, u"open"_s, u"打开"_s}));
}

} // namespace
