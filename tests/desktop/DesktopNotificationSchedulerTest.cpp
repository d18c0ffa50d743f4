#include "desktop/DesktopNotificationScheduler.h"

#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <thread>

using namespace qarlin;
using qarlin::test::ManualClock;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

void processEventsFor(std::chrono::milliseconds span) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < span.count())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A scheduler on a bus that is not there: every reminder is reported as "no service", which is
// what these tests watch, driven by a manual clock.
class SchedulerTiming : public ::testing::Test {
protected:
    static QDBusConnection noBus() {
        return QDBusConnection::connectToBus(u"unix:path=/nonexistent/qarlin-test-bus"_s, u"qarlin-no-bus"_s);
    }
    QDateTime local(const QString& text) const {
        return QDateTime::fromSecsSinceEpoch(clock.localSecs(text), clock.timeZone());
    }

    ManualClock clock{"Asia/Shanghai", u"2011-04-11 18:59:50"_s};
    WakeEvent wake;
    DesktopNotificationScheduler scheduler{clock, wake, noBus(), 10ms};
    QSignalSpy missing{&scheduler, &DesktopNotificationScheduler::notificationServiceMissing};
};

TEST_F(SchedulerTiming, FiresWhenTheClockReachesTheDueInstant) {
    ASSERT_FALSE(QDBusConnection(u"qarlin-no-bus"_s).isConnected());
    NotificationScheduler::Handle handle = 0;
    std::thread armer(
        [&] { handle = scheduler.arm(local(u"2011-04-11 19:00"_s), u"卡林"_s, u"CCTV-1 周一 19:00 新闻联播"_s); });
    armer.join();
    EXPECT_NE(handle, 0u);

    processEventsFor(100ms); // ten re-checks of a clock that stays ten seconds short
    EXPECT_EQ(missing.count(), 0);
    EXPECT_FALSE(wake.isSet());

    clock.setLocal(u"2011-04-11 19:00"_s); // e.g. after a suspend: elapsed time says nothing
    ASSERT_TRUE(missing.wait(2000));
    EXPECT_EQ(missing.at(0), (QVariantList{u"卡林"_s, u"CCTV-1 周一 19:00 新闻联播"_s}));
    EXPECT_TRUE(wake.isSet());
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST_F(SchedulerTiming, WithdrawnBeforeItsInstantNeverFires) {
    const auto handle = scheduler.arm(local(u"2011-04-11 19:00"_s), u"卡林"_s, u"a"_s);
    const auto other = scheduler.arm(local(u"2011-04-11 19:05"_s), u"卡林"_s, u"b"_s);
    EXPECT_NE(handle, other);
    std::thread([&] { scheduler.withdraw(handle); }).join();
    scheduler.withdraw(12345); // unknown handles are ignored

    clock.setLocal(u"2011-04-11 19:10"_s);
    ASSERT_TRUE(missing.wait(2000));
    processEventsFor(50ms);
    ASSERT_EQ(missing.count(), 1);
    EXPECT_EQ(missing.at(0).at(1), u"b"_s);
}

// The reminder thread may withdraw at the instant itself, before the timer got to run: the
// reminder is then shown all the same (without waking the thread, which is awake already).
TEST_F(SchedulerTiming, WithdrawnAtItsInstantIsStillShown) {
    const auto handle = scheduler.arm(local(u"2011-04-11 19:00"_s), u"卡林"_s, u"a"_s);
    clock.setLocal(u"2011-04-11 19:00"_s);
    scheduler.withdraw(handle);
    ASSERT_TRUE(missing.wait(2000));
    EXPECT_EQ(missing.at(0).at(1), u"a"_s);
    EXPECT_FALSE(wake.isSet());
    processEventsFor(50ms);
    EXPECT_EQ(missing.count(), 1);
}

TEST_F(SchedulerTiming, SeveralFireInTheirOrder) {
    scheduler.arm(local(u"2011-04-11 19:02"_s), u"卡林"_s, u"second"_s);
    scheduler.arm(local(u"2011-04-11 19:01"_s), u"卡林"_s, u"first"_s);
    scheduler.arm(local(u"2011-04-11 19:30"_s), u"卡林"_s, u"later"_s);
    clock.setLocal(u"2011-04-11 19:01:30"_s);
    ASSERT_TRUE(missing.wait(2000));
    clock.setLocal(u"2011-04-11 19:02"_s);
    ASSERT_TRUE(missing.wait(2000));
    processEventsFor(50ms);
    ASSERT_EQ(missing.count(), 2);
    EXPECT_EQ(missing.at(0).at(1), u"first"_s);
    EXPECT_EQ(missing.at(1).at(1), u"second"_s);
    EXPECT_EQ(scheduler.pendingCount(), 1);
}

TEST_F(SchedulerTiming, InvalidDueTimeIsNotArmed) {
    EXPECT_EQ(scheduler.arm(QDateTime(), u"卡林"_s, u"a"_s), 0u);
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

} // namespace
