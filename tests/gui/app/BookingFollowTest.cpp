// A revised edition of the installed week under the window's bookings: a booking follows its
// programme to its new time, and one whose programme is gone is named in one message box.
#include "FrameFixture.h"

#include "gui/app/LostBookingsNotice.h"
#include "gui/booking/BookingPage.h"
#include "gui/preview/ProgramListBox.h"
#include "gui/probe/WidgetProbe.h"

#include <QStringList>

using namespace Qt::StringLiterals;
using namespace qarlin;
using namespace qarlin::gui;
using namespace qarlin::gui::test;

namespace {

// CCTV-1's Thursday 2011-04-14; the revision moves 智慧树 from 19:45 to 19:50 and drops 天气预报.
const char firstEdition[] = "19:00 新闻联播\n19:45 智慧树\n20:30 天气预报\n21:00 动物世界\n";
const char revisedEdition[] = "19:00 新闻联播\n19:50 智慧树\n20:40 焦点访谈\n21:00 动物世界\n";

class WindowBookingFollow : public FrameFixture {
protected:
    void writeEdition(const char* thursday) {
        data.write(u"programs/2011-4-11/01.txt"_s, QByteArray("2011/4/11\n2011年4月14日 星期四\n") + thursday);
    }
    void update() {
        const int runs = finishedRuns;
        frame().runCommand(Command::UpdateListings);
        ASSERT_TRUE(waitForUpdates(runs + 1));
    }
    // "周四 19:50 智慧树" per row of the booked list.
    QString bookedRows() {
        ProgramListBox& list = *frame().bookingPage().bookedListBox();
        QStringList rows;
        for (int row = 0; row < list.count(); ++row)
            rows << list.entryAt(row)->timeText + u' ' + list.entryAt(row)->title;
        return rows.join(u", "_s);
    }
    QString savedFile() const { return QString::fromUtf8(qarlin::test::readFile(data.filePath(u"tv.qdx"_s))); }
};

TEST_F(WindowBookingFollow, TheBookingMovesWithItsProgrammeAndTheLostOneIsToldOnce) {
    installWeek();
    writeEdition(firstEdition);
    writeBookings("<tv><user><week date=\"2011-4-11\"><channel name=\"CCTV-1\"><program weekday=\"3\" time=\"19:45\"/>"
                  "<program weekday=\"3\" time=\"20:30\"/></channel></week></user><fixed/></tv>");
    build();
    ASSERT_TRUE(qarlin::test::showActive(frame()));
    startAndSettle();
    ASSERT_EQ(bookedRows(), u"周四 19:45 智慧树, 周四 20:30 天气预报"_s);
    ASSERT_TRUE(boxes.shown.isEmpty());

    writeEdition(revisedEdition);
    update();
    EXPECT_EQ(bookedRows(), u"周四 19:50 智慧树"_s);
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text,
              u"新的节目表中找不到以下1个预订的节目，预订原样保留：\nCCTV-1 周四 20:30 天气预报"_s);
    EXPECT_EQ(boxes.shown[0].caption, u"卡林"_s);
    EXPECT_EQ(boxes.shown[0].icon, MessageBoxes::Icon::Warning);
    // Stored at the new time at once; the lost one stays as it was.
    EXPECT_EQ(savedFile(),
              u"<tv><user><week date=\"2011-4-11\"><channel name=\"CCTV-1\"><program weekday=\"3\" "
              u"time=\"19:50\"/><program weekday=\"3\" time=\"20:30\"/></channel></week></user><fixed/></tv>"_s);

    // The same edition again: nothing to follow, nothing more to tell.
    update();
    EXPECT_EQ(bookedRows(), u"周四 19:50 智慧树"_s);
    EXPECT_EQ(boxes.shown.size(), 1);
}

TEST(LostBookingsNotice, ListsTheFirstTenAndCountsTheRest) {
    std::vector<HeldBooking> lost;
    for (int i = 0; i < 12; ++i)
        lost.push_back(
            {{u"CCTV-%1"_s.arg(i + 1), i % 7, u"20:%1"_s.arg(i, 2, 10, QChar(u'0'))}, u"节目%1"_s.arg(i), 0});
    const QStringList lines = LostBookingsNotice::text(lost).split(u'\n');
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines.front(), u"新的节目表中找不到以下12个预订的节目，预订原样保留："_s);
    EXPECT_EQ(lines.at(1), u"CCTV-1 周一 20:00 节目0"_s);
    EXPECT_EQ(lines.at(10), u"CCTV-10 周三 20:09 节目9"_s);
    EXPECT_EQ(lines.back(), u"……另有2个"_s);
}

} // namespace
