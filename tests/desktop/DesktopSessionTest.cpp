// End to end: the reminder service and the desktop scheduler against a real notification daemon
// on a private session bus, started and stopped by this test.
#include "core/booking/BookedList.h"
#include "core/booking/ReminderService.h"
#include "desktop/DesktopNotificationScheduler.h"

#include "support/ManualClock.h"
#include "support/NotificationSession.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QSignalSpy>
#include <QTest>

using namespace qarlin;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using qarlin::test::ManualClock;
using qarlin::test::NotificationSession;

namespace {

TEST(DesktopSession, BookedProgrammeIsRemindedThroughTheNotificationDaemon) {
    NotificationSession session;
    // Xvfb, D-Bus and dunst come with scripts/install-deps: without them this test fails.
    ASSERT_FALSE(session.address().isEmpty())
        << "no private notification session could be started: " << session.problem().toStdString();
    QDBusConnection bus = QDBusConnection::connectToBus(session.address(), u"qarlin-session-test"_s);
    ASSERT_TRUE(bus.isConnected()) << bus.lastError().message().toStdString();

    {
        // A clock the test moves; the scheduler looks at it every 10 ms.
        ManualClock clock("Asia/Shanghai", u"2011-04-11 18:59:50"_s);
        WakeEvent wake;
        DesktopNotificationScheduler scheduler(clock, wake, bus, 10ms);
        QSignalSpy shown(&scheduler, &DesktopNotificationScheduler::reminderShown);
        QSignalSpy missing(&scheduler, &DesktopNotificationScheduler::notificationServiceMissing);

        // One booked programme at 19:00, ten seconds ahead; its title carries markup.
        ChannelCatalog catalog;
        Channel& cctv1 = *catalog.findChannel(u"CCTV-1");
        const std::int64_t start = clock.localSecs(u"2011-04-11 19:00"_s);
        cctv1.days[0].push_back(makeEntry(u"19:00"_s, u"<b>新闻</b>联播 & 天气"_s, {}, start, 1, 0));
        BookedList list(catalog, clock);
        ReminderService reminders(list, clock, scheduler, wake, [] {});
        ASSERT_TRUE(reminders.startReminders());
        list.rebuildBookedList({});
        reminders.wakeReminders();

        // Armed, and not shown while the clock stays short of the start.
        ASSERT_TRUE(QTest::qWaitFor([&] { return scheduler.pendingCount() == 1; }, 30000));
        const std::int64_t reads = clock.reads();
        ASSERT_TRUE(QTest::qWaitFor([&] { return clock.reads() >= reads + 20; }, 30000)) << "twenty re-checks";
        EXPECT_EQ(shown.count(), 0) << "shown early";
        clock.setLocal(u"2011-04-11 19:00"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.count() > 0; }, 30000)) << "missing: " << missing.count();
        EXPECT_EQ(shown.at(0).at(0).toString(), u"卡林"_s);
        EXPECT_EQ(shown.at(0).at(1).toString(), u"CCTV-1 周一 19:00 <b>新闻</b>联播 & 天气"_s);
        reminders.stopReminders();
        EXPECT_EQ(scheduler.pendingCount(), 0);
    }
    QDBusConnection::disconnectFromBus(u"qarlin-session-test"_s);

    const std::vector<QVariantMap> received = session.closedNotifications();
    ASSERT_EQ(received.size(), 1u);
    const QVariantMap& entry = received[0];
    EXPECT_EQ(entry.value(u"appname"_s).toString(), u"Qarlin"_s);
    EXPECT_EQ(entry.value(u"summary"_s).toString(), u"卡林"_s);
    // The daemon reads markup in bodies: the text arrives escaped and is shown as written.
    EXPECT_EQ(entry.value(u"body"_s).toString(), u"CCTV-1 周一 19:00 &lt;b&gt;新闻&lt;/b&gt;联播 &amp; 天气"_s);
    EXPECT_TRUE(entry.value(u"message"_s).toString().contains(u"&lt;b&gt;新闻"_s));
}

// Without a reachable bus, each due reminder is reported so the front end can show it itself.
TEST(DesktopSession, UnreachableBusReportsTheReminderAsMissing) {
    const QDBusConnection bus =
        QDBusConnection::connectToBus(u"unix:path=/nonexistent/qarlin-test-bus"_s, u"qarlin-no-bus"_s);
    ASSERT_FALSE(bus.isConnected());
    const SystemClock clock;
    WakeEvent wake;
    DesktopNotificationScheduler scheduler(clock, wake, bus);
    QSignalSpy missing(&scheduler, &DesktopNotificationScheduler::notificationServiceMissing);
    scheduler.arm(QDateTime::fromMSecsSinceEpoch(clock.nowMs() + 50, clock.timeZone()), u"卡林"_s, u"文本"_s);
    ASSERT_TRUE(missing.wait(5000));
    EXPECT_EQ(missing.at(0), (QVariantList{u"卡林"_s, u"文本"_s}));
    EXPECT_TRUE(wake.isSet());
    QDBusConnection::disconnectFromBus(u"qarlin-no-bus"_s);
}

} // namespace
