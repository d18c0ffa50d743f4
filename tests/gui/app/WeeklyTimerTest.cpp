#include "gui/app/WeeklyTimer.h"

#include "support/ManualClock.h"

#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace qarlin;
using namespace qarlin::gui;
using namespace qarlin::test;

namespace {

constexpr std::int64_t weekMs = 7LL * 24 * 3600 * 1000;

std::int64_t localMs(const ManualClock& clock, const char* local) {
    return clock.localSecs(QString::fromLatin1(local)) * 1000;
}

TEST(WeeklyTimer, WaitsForTheNextMondayMidnightOfTheClocksZone) {
    struct Case {
        const char* zone;
        const char* now;
        const char* monday;
    };
    // The machine's own zone plays no part: each clock's zone decides where Monday begins.
    for (const Case& c : {Case{"Asia/Shanghai", "2011-04-13 12:00", "2011-04-18 00:00"},
                          Case{"America/New_York", "2011-04-17 23:00", "2011-04-18 00:00"},
                          Case{"Asia/Shanghai", "2011-04-18 00:00", "2011-04-25 00:00"},
                          Case{"Europe/Berlin", "2011-03-26 12:00", "2011-03-28 00:00"}}) {
        SCOPED_TRACE(c.zone);
        ManualClock clock(c.zone, QString::fromLatin1(c.now));
        WeeklyTimer weekly(clock, std::chrono::hours(200));
        weekly.start();
        EXPECT_TRUE(weekly.isActive());
        EXPECT_EQ(weekly.dueMs(), localMs(clock, c.monday));
        EXPECT_EQ(weekly.remainingInterval(), weekly.dueMs() - clock.nowMs());
    }
}

TEST(WeeklyTimer, RereadsTheClockAtLeastEveryRecheck) {
    ManualClock clock("Asia/Shanghai", u"2011-04-13 12:00"_s);
    WeeklyTimer weekly(clock);
    weekly.start();
    EXPECT_EQ(weekly.remainingInterval(), WeeklyTimer::defaultRecheck.count());
}

TEST(WeeklyTimer, FiresAtMondayAndArmsForTheMondayAfter) {
    ManualClock clock("Asia/Shanghai", u"2011-04-17 23:59:59"_s);
    constexpr std::int64_t recheckMs = 30 * 60 * 1000;
    WeeklyTimer weekly(clock, std::chrono::milliseconds(recheckMs));
    QSignalSpy began(&weekly, &WeeklyTimer::weekBegan);
    weekly.start();
    auto* timer = weekly.findChild<QTimer*>(u"recheckTimer"_s);
    ASSERT_NE(timer, nullptr);
    // A coarse timer may be late by 5 % of its interval.
    EXPECT_EQ(timer->timerType(), Qt::PreciseTimer);
    // As the single-shot timer fires: it stops, then emits timeout().
    const auto fire = [timer] {
        timer->stop();
        return QMetaObject::invokeMethod(timer, "timeout");
    };
    const std::int64_t monday = localMs(clock, "2011-04-18 00:00");
    EXPECT_EQ(weekly.remainingInterval(), 1000);

    // Firings before the instant only re-arm, for what is left until it.
    for (const std::int64_t left : {1000, 1000, 400}) {
        clock.setNowMs(monday - left);
        ASSERT_TRUE(fire());
        EXPECT_EQ(began.count(), 0);
        EXPECT_TRUE(weekly.isActive());
        EXPECT_EQ(weekly.dueMs(), monday);
        EXPECT_EQ(weekly.remainingInterval(), left);
    }

    clock.setNowMs(monday);
    ASSERT_TRUE(fire());
    EXPECT_EQ(began.count(), 1);
    EXPECT_EQ(weekly.dueMs(), monday + weekMs);
    EXPECT_TRUE(weekly.isActive());
    EXPECT_EQ(weekly.remainingInterval(), recheckMs);

    // The next Monday comes once more, however often the timer wakes in between.
    clock.setNowMs(monday + weekMs - 10);
    ASSERT_TRUE(fire());
    EXPECT_EQ(began.count(), 1);
    clock.setNowMs(monday + weekMs + 10);
    for (int firing = 0; firing < 3; ++firing)
        ASSERT_TRUE(fire());
    EXPECT_EQ(began.count(), 2);
    EXPECT_EQ(weekly.dueMs(), monday + 2 * weekMs);
    EXPECT_TRUE(weekly.isActive());
}

TEST(WeeklyTimer, AClockThatJumpedStillGivesOneFiringForTheWeekChange) {
    ManualClock clock("Asia/Shanghai", u"2011-04-13 12:00"_s);
    WeeklyTimer weekly(clock);
    QSignalSpy began(&weekly, &WeeklyTimer::weekBegan);
    weekly.start();

    // Woken late after a suspend, on Tuesday: the week change is reported at once.
    clock.setLocal(u"2011-04-19 08:00"_s);
    weekly.check();
    EXPECT_EQ(began.count(), 1);
    EXPECT_EQ(weekly.dueMs(), localMs(clock, "2011-04-25 00:00"));

    // The clock set back by a fortnight: the Monday that comes first is the one waited for.
    clock.setLocal(u"2011-04-06 10:00"_s);
    weekly.check();
    EXPECT_EQ(began.count(), 1);
    EXPECT_EQ(weekly.dueMs(), localMs(clock, "2011-04-11 00:00"));
}

} // namespace
