// The scheduler's actions on reminders, against a notification server the test plays on a D-Bus
// daemon of its own.
#include "desktop/DesktopNotificationScheduler.h"

#include "support/FakeNotificationServer.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusError>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace qarlin;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using qarlin::test::FakeNotificationServer;
using qarlin::test::ManualClock;
using qarlin::test::PrivateBus;

namespace {

const RemindedProgramme news{u"CCTV-1"_s, u"周一 19:00"_s, u"新闻联播"_s, 1302519600, 1302521400};
const RemindedProgramme weather{u"CCTV-2"_s, u"周一 19:30"_s, u"天气预报"_s, 1302521400, 0};

// The test's bus with the server on one connection and the scheduler on another, as two
// processes would be; a ManualClock past every due instant, so each armed reminder goes at once.
class SchedulerActions : public ::testing::Test {
protected:
    void startServer(const QStringList& capabilities) {
        ASSERT_FALSE(bus.address().isEmpty()) << bus.problem().toStdString();
        QDBusConnection serverSide = QDBusConnection::connectToBus(bus.address(), u"qarlin-fake-server"_s);
        ASSERT_TRUE(serverSide.isConnected()) << serverSide.lastError().message().toStdString();
        server = std::make_unique<FakeNotificationServer>(serverSide, capabilities);
        ASSERT_TRUE(server->isRegistered());
        QDBusConnection ours = QDBusConnection::connectToBus(bus.address(), u"qarlin-scheduler"_s);
        ASSERT_TRUE(ours.isConnected());
        scheduler = std::make_unique<DesktopNotificationScheduler>(clock, wake, ours, 10ms);
    }
    void TearDown() override {
        scheduler.reset();
        server.reset();
        QDBusConnection::disconnectFromBus(u"qarlin-scheduler"_s);
        QDBusConnection::disconnectFromBus(u"qarlin-fake-server"_s);
    }
    void remind(const QString& text, const std::vector<RemindedProgramme>& programmes) {
        scheduler->armReminder(QDateTime::fromSecsSinceEpoch(clock.nowSecs(), clock.timeZone()), u"卡林"_s, text,
                               programmes);
    }

    PrivateBus bus;
    ManualClock clock{"Asia/Shanghai", u"2011-04-11 19:00"_s};
    WakeEvent wake;
    std::unique_ptr<FakeNotificationServer> server;
    std::unique_ptr<DesktopNotificationScheduler> scheduler;
};

struct OfferCase {
    const char* name;
    QStringList capabilities;
    DesktopNotificationScheduler::Actions offered;
    bool aboutProgrammes; // the reminder names programmes (a "missed" summary does not)
    QStringList sent;     // the actions of the Notify call
};

void PrintTo(const OfferCase& c, std::ostream* os) {
    *os << c.name;
}

class SchedulerOffers : public SchedulerActions, public ::testing::WithParamInterface<OfferCase> {};

// Actions go only to a server that shows them, only on a reminder of programmes, and only those
// the front end offers; otherwise the call is the one made without actions.
TEST_P(SchedulerOffers, SendsTheOfferedActionsWhereTheServerShowsThem) {
    const OfferCase& c = GetParam();
    startServer(c.capabilities);
    scheduler->offerActions(c.offered);
    QSignalSpy shown(scheduler.get(), &DesktopNotificationScheduler::reminderShown);
    remind(u"CCTV-1 周一 19:00 新闻联播"_s, c.aboutProgrammes ? std::vector{news} : std::vector<RemindedProgramme>{});
    ASSERT_TRUE(server->waitForNotifications(1));
    const FakeNotificationServer::Notification& sent = server->notifications().front();
    EXPECT_EQ(sent.actions, c.sent);
    EXPECT_EQ(sent.appName, u"Qarlin"_s);
    EXPECT_EQ(sent.summary, u"卡林"_s);
    EXPECT_EQ(sent.body, u"CCTV-1 周一 19:00 新闻联播"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.count() == 1; }, 20000));
    EXPECT_EQ(shown.at(0).at(2).toUInt(), sent.id);
}

const QStringList both{u"snooze"_s, u"稍后提醒"_s, u"open"_s, u"打开"_s};

const OfferCase offerCases[] = {
    {"Both", {u"body"_s, u"actions"_s}, {.snooze = true, .open = true}, true, both},
    {"SnoozeOnly", {u"actions"_s}, {.snooze = true, .open = false}, true, {u"snooze"_s, u"稍后提醒"_s}},
    {"ServerWithoutActions", {u"body"_s, u"body-markup"_s}, {.snooze = true, .open = true}, true, {}},
    {"NoProgrammes", {u"actions"_s}, {.snooze = true, .open = true}, false, {}},
    {"NoneOffered", {u"actions"_s}, {}, true, {}},
};

INSTANTIATE_TEST_SUITE_P(Table, SchedulerOffers, ::testing::ValuesIn(offerCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Only an action on one of our own notifications that offer actions is heeded, once; a closed
// notification's actions are gone. The server's signals arrive in the order it sent them, so the
// last one heeded shows that every earlier one was seen.
TEST_F(SchedulerActions, ActsOnceOnItsOwnNotificationsOnly) {
    startServer({u"actions"_s});
    scheduler->offerActions({.snooze = true, .open = true});
    QSignalSpy snoozed(scheduler.get(), &DesktopNotificationScheduler::snoozeRequested);
    QSignalSpy opened(scheduler.get(), &DesktopNotificationScheduler::openRequested);
    QSignalSpy shown(scheduler.get(), &DesktopNotificationScheduler::reminderShown);
    remind(u"a"_s, {news, weather});
    ASSERT_TRUE(server->waitForNotifications(1));
    remind(u"missed"_s, {});
    ASSERT_TRUE(server->waitForNotifications(2));
    remind(u"closed"_s, {weather});
    ASSERT_TRUE(server->waitForNotifications(3));
    remind(u"last"_s, {weather});
    ASSERT_TRUE(server->waitForNotifications(4));
    // The scheduler has read every answer (and so the ids) once each reminder was reported shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.count() == 4; }, 20000));
    const std::vector<FakeNotificationServer::Notification>& sent = server->notifications();

    server->invokeAction(sent[1].id, u"snooze"_s);     // offers no actions
    server->invokeAction(sent[0].id + 1, u"snooze"_s); // another program's
    server->invokeAction(sent[0].id, u"open"_s);
    server->invokeAction(sent[0].id, u"snooze"_s); // acted on already
    server->closeNotification(sent[2].id);
    server->invokeAction(sent[2].id, u"snooze"_s);
    server->invokeAction(sent[3].id, u"snooze"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return snoozed.count() > 0; }, 20000));

    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.at(0).at(0).value<RemindedProgramme>(), news);
    ASSERT_EQ(snoozed.count(), 1);
    EXPECT_EQ(snoozed.at(0).at(0).value<std::vector<RemindedProgramme>>(), std::vector{weather});
}

} // namespace
