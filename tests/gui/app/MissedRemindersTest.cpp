// The desktop program catches up the reminders that nothing gave: at its start, from the
// listings it loaded, and after the clock jumped past a reminder; a restart repeats none.
#include "FrameFixture.h"

#include "gui/booking/BookingPage.h"

#include "core/schedule/ListingLoader.h"

#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace qarlin;
using namespace qarlin::gui;
using namespace qarlin::gui::test;

namespace {

// A row of the first channel on Wednesday, as the reminders write it and as "tv.qdx" names it.
struct Row {
    QString channel;
    QString time;
    QString title;
    std::int64_t start = 0;

    QString reminded() const { return channel + u" 周三 "_s + time + u' ' + title; }
};

class MissedReminders : public FrameFixture {
protected:
    // Wednesday's timed rows of the first channel of the installed sample week.
    std::vector<Row> wednesday() {
        ChannelCatalog catalog;
        ListingLoader(store, clock.timeZone()).loadAllListings(catalog);
        const Channel& channel = catalog.groups().front().channels.front();
        std::vector<Row> rows;
        for (const DayRow& entry : channel.days[2])
            if (entry->isBookable())
                rows.push_back(
                    {channel.displayName, entry->timeText.toString(), entry->title.toString(), entry->start});
        return rows;
    }
    void book(const std::vector<Row>& rows) {
        QString xml = u"<tv><user><week date=\"2011-4-11\">"_s;
        for (const Row& row : rows)
            xml += u"<channel name=\"%1\"><program weekday=\"2\" time=\"%2\"/></channel>"_s.arg(row.channel, row.time);
        writeBookings((xml + u"</week></user><fixed/></tv>"_s).toUtf8());
    }
    std::vector<QString> caughtUp() const {
        std::vector<QString> texts = scheduler.armedTexts();
        std::erase_if(texts,
                      [](const QString& text) { return !text.contains(u"已开始"_s) && !text.contains(u"错过了"_s); });
        return texts;
    }
};

TEST_F(MissedReminders, AtTheStartAfterAJumpAndNeverTwice) {
    installWeek();
    const std::vector<Row> rows = wednesday();
    // The row on the air at 12:00, with two before it and three after it.
    const auto onAir =
        std::find_if(rows.begin(), rows.end(), [&](const Row& row) { return row.start > clock.nowSecs(); }) - 1;
    ASSERT_GE(onAir - rows.begin(), 1);
    ASSERT_GE(rows.end() - onAir, 4);
    const Row& ended = onAir[-1];
    const Row& now = onAir[0];
    const Row& next = onAir[1];
    const Row& later = onAir[2];
    book({ended, now, next, later});

    build();
    startAndSettle();
    const QString minutes = QString::number((clock.nowSecs() - now.start) / 60);
    EXPECT_EQ(caughtUp(), (std::vector<QString>{now.reminded() + u"（已开始"_s + minutes + u"分钟）"_s,
                                                u"错过了1个预订节目："_s + ended.reminded()}));

    // Started again: what was caught up is in the record.
    const auto armsOfNext = [&] {
        const std::vector<QString> texts = scheduler.armedTexts();
        return std::count_if(texts.begin(), texts.end(), [&](const QString& text) {
            return text.contains(next.title) && !text.contains(u"已开始"_s) && !text.contains(u"错过了"_s);
        });
    };
    destroy();
    const auto armsBeforeRestart = armsOfNext();
    build();
    app().start();
    ASSERT_TRUE(waitForUpdates(2));
    EXPECT_EQ(caughtUp().size(), 2u);
    // The reminder thread has chosen `next` and waits for it, so the jump below comes while it waits.
    ASSERT_TRUE(QTest::qWaitFor([&] { return armsOfNext() > armsBeforeRestart; }, 10000));

    // The machine slept through `next` and into `later`: the reminder thread wakes late and the
    // frame catches up `later` (the reminder of `next` was armed, and comes late as it stood).
    clock.setNowMs((later.start + 120) * 1000);
    ASSERT_LT(later.start + 120, onAir[3].start);
    frame().bookingPage().wakeReminders();
    ASSERT_TRUE(QTest::qWaitFor([&] { return caughtUp().size() == 3; }, 10000));
    EXPECT_EQ(caughtUp().back(), later.reminded() + u"（已开始2分钟）"_s);
}

} // namespace
