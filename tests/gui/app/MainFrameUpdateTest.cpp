// Update runs of the whole frame with the real wait dialog against the loopback schedule server.
#include "FrameFixture.h"

#include "cli/ScheduleServerProcess.h"
#include "gui/booking/BookingPage.h"
#include "gui/controls/TintedTreeView.h"
#include "gui/preview/PreviewPage.h"
#include "gui/preview/ProgramListBox.h"
#include "gui/probe/WidgetProbe.h"
#include "gui/update/WaitDialog.h"

#include "SampleWeekWriter.h"
#include "core/schedule/ListingLoader.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace qarlin;
using namespace qarlin::gui;
using namespace qarlin::gui::test;

namespace {

class MainFrameUpdateTest : public FrameFixture {
protected:
    MainFrameUpdateTest() { dialogs.realUpdates = true; }

    // A booking in "tv.qdx" of the first future row of today (Wednesday) of the first channel,
    // read from a copy of the week the server sends.
    void bookFirstFutureRowOfTheServedWeek() {
        const qarlin::test::TempDataFolder reference;
        const ScheduleStore referenceStore(reference.path(), clock);
        ASSERT_TRUE(tools::SampleWeekWriter(QDate(2011, 4, 11)).writeAll(referenceStore.currentWeekFolder()));
        ChannelCatalog catalog;
        ListingLoader(referenceStore, clock.timeZone()).loadAllListings(catalog);
        const Channel& channel = catalog.groups().front().channels.front();
        for (const DayRow& entry : channel.days[2]) {
            if (entry->isBookable() && entry->start > clock.nowSecs()) {
                writeBookings(u"<tv><user><week date=\"2011-4-11\"><channel name=\"%1\"><program weekday=\"2\" "
                              u"time=\"%2\"/></channel></week></user><fixed/></tv>"_s
                                  .arg(channel.displayName, entry->timeText.left(8))
                                  .toUtf8());
                return;
            }
        }
        FAIL() << "no future row";
    }

    void startShown() {
        build();
        ASSERT_TRUE(qarlin::test::showActive(frame()));
        app().start();
    }
};

TEST_F(MainFrameUpdateTest, ADownloadInstallsTheWeekAndTheBookingsFollow) {
    const qarlin::test::ScheduleServerProcess server;
    ASSERT_FALSE(server.url().isEmpty()) << server.errorText().toStdString();
    ASSERT_TRUE(settings.setScheduleArchiveUrl(server.url()));
    bookFirstFutureRowOfTheServedWeek();

    startShown();
    ASSERT_TRUE(waitForUpdates(1));
    EXPECT_EQ(dialogs.updateModes, std::vector<int>{1});
    EXPECT_EQ(outcomes.front(), std::make_pair(int(QDialog::Accepted), 1));
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_TRUE(ScheduleStore::pathExists(store.currentWeekFolder()));
    const PreviewPage& page = frame().previewPage();
    EXPECT_GT(page.programList(page.selectedTab())->count(), 0);
    EXPECT_EQ(frame().bookingPage().bookedListBox()->count(), 1);
    // The frame's focus widget: it takes the keys when the window manager activates the frame
    // again after the dialog (the offscreen platform has no window manager to do so).
    EXPECT_EQ(frame().focusWidget(), page.channelTree());
}

TEST_F(MainFrameUpdateTest, AFailedDownloadShowsTheFailureBoxOnce) {
    ASSERT_TRUE(settings.setScheduleArchiveUrl(qarlin::test::ScheduleServerProcess::closedUrl()));
    startShown();
    ASSERT_TRUE(waitForUpdates(1));
    EXPECT_EQ(outcomes.front(), std::make_pair(int(QDialog::Accepted), 0));
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, u"更新节目失败，请检查网络连接是否正确并重试！"_s);
    EXPECT_EQ(boxes.shown[0].caption, u"卡林"_s);
    EXPECT_EQ(boxes.shown[0].icon, MessageBoxes::Icon::Warning);
    EXPECT_EQ(boxes.shown[0].buttons, MessageBoxes::Buttons::Ok);
    EXPECT_FALSE(ScheduleStore::pathExists(store.currentWeekFolder()));
}

TEST_F(MainFrameUpdateTest, EscapeDuringTheDownloadCancelsWithoutABoxAndTheBookingsAreStillRead) {
    // The week is there already: "更新节目表" downloads again, from a server that stalls.
    installWeek();
    const qarlin::test::ScheduleServerProcess server({u"--stall-after"_s, u"200"_s});
    ASSERT_FALSE(server.url().isEmpty()) << server.errorText().toStdString();
    ASSERT_TRUE(settings.setScheduleArchiveUrl(server.url()));
    startShown();
    ASSERT_TRUE(waitForUpdates(1));
    ASSERT_EQ(outcomes.front(), std::make_pair(int(QDialog::Accepted), 1));
    bookFirstFutureRowOfTheServedWeek();

    // Escape once the dialog is downloading; a dialog that never shows up ends the wait anyway.
    QTimer poll;
    int escapes = 0;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto* dialog = qobject_cast<WaitDialog*>(QApplication::activeModalWidget());
        if (dialog != nullptr && dialog->stage() == WaitDialog::Stage::Downloading && escapes == 0) {
            ++escapes;
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
    });
    poll.start(50);
    frame().runCommand(Command::UpdateListings);
    ASSERT_TRUE(waitForUpdates(2, 30000));
    poll.stop();
    EXPECT_EQ(escapes, 1);
    EXPECT_EQ(outcomes.back(), std::make_pair(int(QDialog::Rejected), 0));
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(frame().bookingPage().bookedListBox()->count(), 1) << "the bookings are read after any outcome";
}

} // namespace
