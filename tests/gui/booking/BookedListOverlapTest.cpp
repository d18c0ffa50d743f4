// The booked list marks the rows whose programmes share air time with another booked row's, and
// keeps the marks right through rebuilds and refreshes.
#include "BookingPageFixture.h"

#include "gui/preview/ProgramListBox.h"

#include "gui/probe/WidgetProbe.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace qarlin;
using namespace qarlin::gui;
using namespace qarlin::gui::test;
using namespace qarlin::test;

namespace {

class BookedListOverlaps : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(world.loaded, WeekUsed::Current);
        ASSERT_TRUE(showActive(page));
    }

    void bookByHand(const QString& channel, int day, const QString& title, bool on) {
        const EntryPtr entry = world.entry(channel, day, title);
        ASSERT_NE(entry, nullptr) << title.toStdString();
        entry->booked = on ? 1 : 0;
    }

    // Each row as "title" or "title!" where it is marked, read three ways: the list's own mark,
    // what a screen reader hears, and the colour of the row's first pixel column on screen.
    QStringList shown() {
        ProgramListBox& list = *page.bookedListBox();
        list.setCurrentSelection(-1);
        const QImage screen = list.viewport()->grab().toImage();
        QStringList rows;
        for (int i = 0; i < list.count(); ++i) {
            const bool marked = list.isOverlapping(list.entryAt(i));
            const QString heard = list.model()->index(i, 0).data(Qt::AccessibleTextRole).toString();
            EXPECT_EQ(heard.endsWith(ProgramListBox::overlapWord), marked) << heard.toStdString();
            const QRect item = list.itemRect(i);
            const QColor edge = screen.pixelColor(0, item.center().y());
            const QColor back = screen.pixelColor(list.viewport()->width() - 2, item.center().y());
            EXPECT_EQ(edge, marked ? ProgramListBox::overlapTime : ProgramListBox::background) << i;
            EXPECT_EQ(back, marked ? ProgramListBox::overlapBackground : ProgramListBox::background) << i;
            rows << list.entryAt(i)->title + (marked ? u"!"_s : QString());
        }
        return rows;
    }

    BookingPageWorld world;
    BookingPage& page = *world.page;
};

// Wednesday: CCTV-1 19:00 新闻联播 until 19:38, 19:38 焦点访谈 until Thursday 19:00; CCTV-2 20:00
// 经济半小时 until Friday 19:00; CCTV-5 21:00 体育新闻, the channel's last row (counted at its start).
TEST_F(BookedListOverlaps, MarksFollowRebuildsAndRefreshes) {
    page.setRules({BookingRule{u"体育"_s, u"体育"_s, {}, {}, {}, 1}});
    bookByHand(u"CCTV-1"_s, 2, u"新闻联播"_s, true);
    bookByHand(u"CCTV-2"_s, 2, u"经济半小时"_s, true);
    page.applyRules();
    EXPECT_EQ(shown(), (QStringList{u"体育新闻!"_s, u"新闻联播"_s, u"经济半小时!"_s}));

    // Booked on the listings page: the user rows are refreshed, and the rule row is marked anew.
    bookByHand(u"CCTV-1"_s, 2, u"焦点访谈"_s, true);
    bookByHand(u"CCTV-2"_s, 2, u"经济半小时"_s, false);
    page.refreshUserRows();
    EXPECT_EQ(shown(), (QStringList{u"体育新闻!"_s, u"新闻联播"_s, u"焦点访谈!"_s}));

    bookByHand(u"CCTV-1"_s, 2, u"焦点访谈"_s, false);
    page.refreshUserRows();
    EXPECT_EQ(shown(), (QStringList{u"体育新闻"_s, u"新闻联播"_s}));

    // Rebuilt with no rule left, the one row shares nothing.
    page.setRules({});
    bookByHand(u"CCTV-2"_s, 2, u"经济半小时"_s, true);
    page.applyRules();
    EXPECT_EQ(shown(), (QStringList{u"新闻联播"_s, u"经济半小时"_s}));
}

// A row that started is purged; its partner is no longer marked.
TEST_F(BookedListOverlaps, APurgedPartnerTakesTheMarkAlong) {
    bookByHand(u"CCTV-2"_s, 2, u"经济半小时"_s, true);
    bookByHand(u"CCTV-5"_s, 2, u"体育新闻"_s, true);
    page.rebuildBookedList();
    EXPECT_EQ(shown(), (QStringList{u"经济半小时!"_s, u"体育新闻!"_s}));

    world.clock.setLocal(u"2011-04-13 20:30"_s);
    world.bookedList.purgePastRows();
    EXPECT_EQ(shown(), QStringList{u"体育新闻"_s});
}

} // namespace
