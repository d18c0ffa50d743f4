// The booking page with its reminder thread running (run under ThreadSanitizer too).
#include "BookingPageFixture.h"

#include "gui/preview/ProgramListBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

using namespace Qt::StringLiterals;
using namespace qarlin;
using namespace qarlin::gui;
using namespace qarlin::gui::test;

namespace {

class BookingPageReminders : public ::testing::Test {
protected:
    void SetUp() override {
        // The purge request comes from the reminder thread; the GUI thread carries it out, as the
        // program's queued call does (here by a flag the GUI loop below reads, so no part of Qt's
        // event posting, which synchronises beyond what ThreadSanitizer sees, is involved).
        world.onPurgeRequest = [this] { purgeRequests.fetch_add(1); };
        world.page->initialise();
    }

    // Runs the GUI side until `done` holds: purge requests are carried out here, on this thread.
    bool runUntil(const std::function<bool()>& done) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 10000) {
            for (int seen = purgesDone; seen < purgeRequests.load(); ++seen) {
                EXPECT_EQ(QThread::currentThread(), QApplication::instance()->thread());
                world.bookedList.purgePastRows();
                ++purgesDone;
            }
            if (done())
                return true;
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(2);
        }
        return false;
    }

    QStringList shownRows() const {
        QStringList rows;
        const ProgramListBox& list = *world.page->bookedListBox();
        for (int i = 0; i < list.count(); ++i)
            rows << list.entryAt(i)->timeText + u' ' + list.entryAt(i)->title;
        return rows;
    }

    BookingPageWorld world;
    std::atomic<int> purgeRequests{0};
    int purgesDone = 0;
};

TEST_F(BookingPageReminders, ApplyArmsTheEarliestBookingAndPastRowsArePurgedOnTheGuiThread) {
    ASSERT_TRUE(world.reminders.isRunning()) << "initialise starts the service";
    world.page->setRules({BookingRule{u"联播"_s, u"新闻联播"_s, {}, {}, {}, 1}});
    world.page->applyRules();
    ASSERT_TRUE(runUntil([&] { return !world.scheduler.armed().empty(); }));
    EXPECT_EQ(world.scheduler.armed()[0].text, u"CCTV-1 周三 19:00 新闻联播"_s);
    EXPECT_EQ(world.scheduler.armed()[0].due, u"2011-04-13 19:00"_s);
    ASSERT_TRUE(runUntil([&] { return purgesDone >= 1; }));
    EXPECT_EQ(shownRows(), (QStringList{u"周三 19:00 新闻联播"_s, u"周四 19:00 新闻联播"_s})) << "nothing past yet";

    // Half an hour after the first start: a wake arms the next one and the past row goes.
    world.clock.setLocal(u"2011-04-13 19:30"_s);
    world.page->wakeReminders();
    // (A wake that came before the thread's first choice may have armed the first row twice.)
    const auto nextArmed = [&] {
        const auto armed = world.scheduler.armed();
        return armed.back().text == u"CCTV-1 周四 19:00 新闻联播"_s;
    };
    ASSERT_TRUE(runUntil([&] { return nextArmed() && shownRows().size() == 1; }));
    EXPECT_EQ(shownRows(), (QStringList{u"周四 19:00 新闻联播"_s}));
    // At most one notification is armed at a time: every earlier one was withdrawn.
    const auto armed = world.scheduler.armed();
    const auto withdrawn = world.scheduler.withdrawn();
    ASSERT_EQ(withdrawn.size(), armed.size() - 1);
    for (std::size_t i = 0; i + 1 < armed.size(); ++i)
        EXPECT_EQ(withdrawn[i], armed[i].handle);
}

TEST_F(BookingPageReminders, HandBookingsReachTheRemindersThroughRefreshUserRows) {
    world.page->setRules({BookingRule{u"体育"_s, u"体育"_s, {}, {}, {}, 1}});
    world.page->applyRules();
    ASSERT_TRUE(runUntil([&] { return !world.scheduler.armed().empty(); }));
    EXPECT_EQ(world.scheduler.armed().back().text, u"CCTV-5 周三 21:00 体育新闻"_s);

    // The user books an earlier programme on the listings page while the thread waits.
    world.entry(u"CCTV-1"_s, 2, u"焦点访谈"_s)->booked = 1;
    world.flag.changed = true;
    world.flag.unsaved = true;
    world.page->refreshUserRows();
    ASSERT_TRUE(runUntil([&] { return world.scheduler.armed().back().text == u"CCTV-1 周三 19:38 焦点访谈"_s; }));
    EXPECT_TRUE(world.flag.changed) << "the frame clears the listings' refresh mark, not the page";
    EXPECT_TRUE(world.page->bookingsChanged()) << "only a save clears the unsaved mark";
}

TEST_F(BookingPageReminders, DestroyingThePageStopsTheThreadWithdrawsAndEmptiesTheList) {
    world.page->setRules({BookingRule{u"新闻"_s, u"新闻"_s, {}, {}, {}, 1}});
    world.page->applyRules();
    ASSERT_TRUE(runUntil([&] { return !world.scheduler.armed().empty(); }));

    world.page.reset();

    EXPECT_FALSE(world.reminders.isRunning());
    // The thread is gone: what it armed last is what was withdrawn last.
    ASSERT_FALSE(world.scheduler.withdrawn().empty());
    EXPECT_EQ(world.scheduler.withdrawn().back(), world.scheduler.armed().back().handle);
    EXPECT_EQ(world.scheduler.withdrawn().size(), world.scheduler.armed().size());
    EXPECT_EQ(world.bookedList.count(), 0);
}

} // namespace
