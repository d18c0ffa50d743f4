#include "desktop/DesktopNotificationScheduler.h"

#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <functional>
#include <thread>

using namespace qarlin;
using qarlin::test::ManualClock;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Runs the event loop until the scheduler has looked at the clock `count` more times: that many
// re-checks (or timer runs) have passed. Ends early when `done` holds.
bool processReadsOf(const ManualClock& clock, std::int64_t count, const std::function<bool()>& done = {}) {
    const std::int64_t until = clock.reads() + count;
    return QTest::qWaitFor([&] { return clock.reads() >= until || (done && done()); }, 30000);
}

// With nothing pending the scheduler's timer is stopped: once the queued calls have run, nothing
// more can be shown.
void runQueuedCalls() {
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// A scheduler that hands due reminders to a presenter (no D-Bus), driven by a manual clock. The
// presenter runs in the scheduler's thread, the test's main thread.
class SchedulerTiming : public ::testing::Test {
protected:
    QDateTime local(const QString& text) const {
        return QDateTime::fromSecsSinceEpoch(clock.localSecs(text), clock.timeZone());
    }
    bool waitForShown(qsizetype count) {
        return QTest::qWaitFor([&] { return shown.size() >= count; }, 30000);
    }

    ManualClock clock{"Asia/Shanghai", u"2011-04-11 18:59:50"_s};
    WakeEvent wake;
    QStringList shown; // "title|text"
    DesktopNotificationScheduler scheduler{
        clock, wake, [this](const QString& title, const QString& text) { shown << title + u'|' + text; }, 10ms};
};

TEST_F(SchedulerTiming, FiresWhenTheClockReachesTheDueInstant) {
    NotificationScheduler::Handle handle = 0;
    std::thread armer(
        [&] { handle = scheduler.arm(local(u"2011-04-11 19:00"_s), u"卡林"_s, u"CCTV-1 周一 19:00 新闻联播"_s); });
    armer.join();
    EXPECT_NE(handle, 0u);

    // Ten re-checks of a clock that stays ten seconds short.
    ASSERT_TRUE(processReadsOf(clock, 10, [&] { return !shown.isEmpty(); }));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(wake.isSet());

    clock.setLocal(u"2011-04-11 19:00"_s); // e.g. after a suspend: elapsed time says nothing
    ASSERT_TRUE(waitForShown(1));
    EXPECT_EQ(shown, QStringList{u"卡林|CCTV-1 周一 19:00 新闻联播"_s});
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
    ASSERT_TRUE(waitForShown(1));
    ASSERT_EQ(scheduler.pendingCount(), 0);
    runQueuedCalls();
    EXPECT_EQ(shown, QStringList{u"卡林|b"_s});
}

// The reminder thread may withdraw at the instant itself, before the timer got to run: the
// reminder is then shown all the same (without waking the thread, which is awake already).
TEST_F(SchedulerTiming, WithdrawnAtItsInstantIsStillShown) {
    const auto handle = scheduler.arm(local(u"2011-04-11 19:00"_s), u"卡林"_s, u"a"_s);
    clock.setLocal(u"2011-04-11 19:00"_s);
    std::thread([&] { scheduler.withdraw(handle); }).join();
    ASSERT_TRUE(waitForShown(1));
    ASSERT_EQ(scheduler.pendingCount(), 0);
    runQueuedCalls();
    EXPECT_EQ(shown, QStringList{u"卡林|a"_s});
    EXPECT_FALSE(wake.isSet());
}

TEST_F(SchedulerTiming, SeveralFireInTheirOrder) {
    scheduler.arm(local(u"2011-04-11 19:02"_s), u"卡林"_s, u"second"_s);
    scheduler.arm(local(u"2011-04-11 19:01"_s), u"卡林"_s, u"first"_s);
    scheduler.arm(local(u"2011-04-11 19:30"_s), u"卡林"_s, u"later"_s);
    clock.setLocal(u"2011-04-11 19:01:30"_s);
    ASSERT_TRUE(waitForShown(1));
    clock.setLocal(u"2011-04-11 19:02"_s);
    ASSERT_TRUE(waitForShown(2));
    ASSERT_TRUE(processReadsOf(clock, 5));
    EXPECT_EQ(shown, (QStringList{u"卡林|first"_s, u"卡林|second"_s}));
    EXPECT_EQ(scheduler.pendingCount(), 1);
}

TEST_F(SchedulerTiming, InvalidDueTimeIsNotArmed) {
    EXPECT_EQ(scheduler.arm(QDateTime(), u"卡林"_s, u"a"_s), 0u);
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

} // namespace
