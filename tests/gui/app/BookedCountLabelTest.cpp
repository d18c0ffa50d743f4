// The booking page's count label says how many rows its booked list shows, whatever changed them.
#include "FrameFixture.h"

#include "gui/booking/BookingPage.h"
#include "gui/controls/PageTabControl.h"
#include "gui/preview/PreviewPage.h"
#include "gui/preview/ProgramListBox.h"
#include "gui/probe/WidgetProbe.h"

#include "core/booking/BookedList.h"

#include <QLabel>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace qarlin;
using namespace qarlin::gui;
using namespace qarlin::gui::test;

namespace {

// Runs one window through an ordered table of changes to its booked list and compares the count
// label with the rows after each. The steps share that window, so a step starts from the rows its
// predecessor left and their order matters. A step gets the row count read just before it acts,
// makes its change and returns the count it expects. The loop then checks that number against both
// the list and the label's text.
class BookedCountLabel : public FrameFixture {
protected:
    ProgramListBox& booked() { return *frame().bookingPage().bookedListBox(); }
    void switchTo(int tab) {
        frame().pageTabs().setCurrentIndex(tab);
        settle();
    }
};

TEST_F(BookedCountLabel, EqualsTheRowsAfterEveryChange) {
    struct Step {
        const char* name;
        // Changes the list; the rows it should show afterwards, given the rows before.
        std::function<int(int before)> act;
    };
    installWeek();
    build();
    ASSERT_TRUE(qarlin::test::showActive(frame()));
    startAndSettle();
    switchTo(1); // the page shown once, while it is empty

    const auto book = [&](int skip, bool on) {
        const int row = selectFutureRow(skip);
        EXPECT_GE(row, 0);
        if (on)
            frame().previewPage().book();
        else
            frame().previewPage().unbook();
    };
    const std::vector<Step> steps{
        {"two bookings on the listings, then the booking page",
         [&](int) {
             switchTo(0);
             book(0, true);
             book(1, true);
             switchTo(1);
             return 2;
         }},
        {"one cancelled on the listings, then the booking page",
         [&](int) {
             switchTo(0);
             book(0, false);
             switchTo(1);
             return 1;
         }},
        {"a rule applied",
         [&](int before) {
             // How many rows the rule adds depends on the installed week, so the step demands
             // growth and hands back the list's own count, which leaves the label as the thing
             // compared.
             frame().bookingPage().setRules({{u"新闻"_s, u"新闻"_s, {}, {}, u"CCTV-1"_s, 1}});
             frame().bookingPage().applyRules();
             EXPECT_GT(booked().count(), before) << "the rule books more";
             return booked().count();
         }},
        {"the first row's start passed and the reminders purged it",
         [&](int before) {
             // Entry starts are in seconds and the clock takes milliseconds. With a first start of
             // T, now is T + 60: a row starting at T goes, one at T + 60 or later stays. The
             // staying rows are counted before the clock moves, while the old entries are still
             // there to read.
             const std::int64_t now = booked().entryAt(0)->start + 60;
             int staying = 0;
             for (int i = 0; i < before; ++i)
                 staying += booked().entryAt(i)->start >= now ? 1 : 0;
             EXPECT_LT(staying, before);
             clock.setNowMs(now * 1000);
             frame().bookingPage().wakeReminders();
             // The purge may come after the call returns, so the test polls for up to ten seconds.
             EXPECT_TRUE(QTest::qWaitFor([&] { return booked().count() == staying; }, 10000));
             return staying;
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const int expected = step.act(booked().count());
        EXPECT_EQ(booked().count(), expected);
        EXPECT_EQ(frame().bookingPage().countLabel()->text(), BookedList::countText(expected));
    }
}

} // namespace
