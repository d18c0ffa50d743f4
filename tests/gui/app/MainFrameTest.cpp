/*
 * Drives the whole main frame, with its two pages, command bar, tray icon, weekly timer and update
 * runs, against scripted dialogs, recorded message boxes and a clock the test sets. Many tests
 * begin with one update run already behind them, so the next run they ask for is number two.
 * Commands and updates may be posted rather than called, so a test lets the event loop run before
 * it looks at the result. Bookings come in either by selecting a future row and booking it, or by
 * writing a bookings file that the next update run reads. Tests that build several frames in a
 * loop destroy each one and set back the counts and files that outlive it.
 */
#include "FrameFixture.h"

#include "gui/app/CommandBar.h"
#include "gui/app/ExitDialog.h"
#include "gui/app/WeeklyTimer.h"
#include "gui/booking/BookingPage.h"
#include "gui/controls/DayTabControl.h"
#include "gui/controls/PageTabControl.h"
#include "gui/controls/TintedTreeView.h"
#include "gui/preview/FindBar.h"
#include "gui/preview/PreviewPage.h"
#include "gui/preview/ProgramListBox.h"
#include "gui/probe/WidgetProbe.h"

#include "core/booking/BookedList.h"
#include "core/booking/BookingsFile.h"
#include "core/schedule/ListingLoader.h"
#include "core/schedule/WeekModel.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using namespace qarlin;
using namespace qarlin::gui;
using namespace qarlin::gui::test;

namespace {

// A channel's row as "tv.qdx" names it.
struct StoredRow {
    QString channel;
    // Day of the week counted from Monday as 0. In the week of 11 April 2011, Wednesday the 13th
    // is 2. The same number indexes a channel's days and is written as the weekday attribute.
    int day;
    QString time;
};

// Each row gets a channel element of its own, even when several rows share a channel. A rule name
// adds one rule whose programme title is made up, so that the rule can be loaded without booking
// rows of its own. The strings go in unescaped and must therefore hold no XML markup characters.
QByteArray bookingsXml(const QString& weekKey, const std::vector<StoredRow>& rows, const QString& ruleName = {}) {
    QString xml = u"<tv><user><week date=\"%1\">"_s.arg(weekKey);
    for (const StoredRow& row : rows)
        xml += u"<channel name=\"%1\"><program weekday=\"%2\" time=\"%3\"/></channel>"_s.arg(row.channel)
                   .arg(row.day)
                   .arg(row.time);
    xml += u"</week></user><fixed>"_s;
    if (!ruleName.isEmpty())
        xml += u"<bookoption><name>%1</name><program>不会出现的节目</program><from></from><to></to><channel>"
               u"</channel><use>yes</use></bookoption>"_s.arg(ruleName);
    xml += u"</fixed></tv>"_s;
    return xml.toUtf8();
}

// Counts the key presses (other than Ctrl itself) that reach one widget.
class KeyCounter final : public QObject {
public:
    int presses = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        // QTest presses the modifier keys on their own first; they are not counted.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() != Qt::Key_Control)
            ++presses;
        // False lets the key go on to the widget, so counting changes nothing in what the widget
        // does with it.
        return false;
    }
};

class MainFrameTest : public FrameFixture {
protected:
    // The week installed, the frame built, shown and its first (scripted) update run.
    void buildStarted() {
        installWeek();
        build();
        ASSERT_TRUE(qarlin::test::showActive(frame()));
        startAndSettle();
    }

    // Today's future rows of the first channel, as the listing files give them.
    std::vector<StoredRow> futureRowsOfToday(int count) {
        // The listings are read a second time from the store, so the expected rows do not depend
        // on what the frame has loaded.
        ChannelCatalog catalog;
        ListingLoader(store, clock.timeZone()).loadAllListings(catalog);
        const Channel& channel = catalog.groups().front().channels.front();
        std::vector<StoredRow> rows;
        // The count is an upper limit. Late in the day fewer rows may be left, so callers check
        // the size. A programme that starts exactly now is not taken, as only later starts count
        // as future.
        for (const DayRow& entry : channel.days[2])
            if (entry->isBookable() && entry->start > clock.nowSecs() && static_cast<int>(rows.size()) < count)
                rows.push_back({channel.displayName, 2, entry->timeText.left(8).toString()});
        return rows;
    }

    // The list belongs to the day tab selected at the time of the call. A reference kept by a test
    // goes on naming that day's list after another day is chosen, and it ends with the frame.
    ProgramListBox& shownList() {
        PreviewPage& page = frame().previewPage();
        return *page.programList(page.selectedTab());
    }

    void switchTo(int tab) {
        frame().pageTabs().setCurrentIndex(tab);
        settle();
    }
};

TEST_F(MainFrameTest, TabsAndButtonImagesFollowTheScreenScale) {
    for (const int dpi : {96, 144, 192}) {
        SCOPED_TRACE(dpi);
        // The scale has to be in place before the frame that uses it is built, so each density
        // gets a frame of its own.
        scale = ScreenScale(dpi, dpi);
        build();
        EXPECT_EQ(frame().pageTabs().itemRect(1).size(), QSize(scale.scaleX(118), scale.scaleY(28)));
        EXPECT_EQ(frame().commandBar().iconSize(), QSize(scale.scaleX(16), scale.scaleY(16)));
        EXPECT_EQ(frame().font().pixelSize(), scale.dialogFont().pixelSize());
        destroy();
    }
}

TEST_F(MainFrameTest, CreationBuildsBarTabsPagesTrayAndLoadsTheRules) {
    // Written before the frame exists, because the rules have to be there right after creation,
    // without an update run. The file holds one rule and no booked rows.
    writeBookings(bookingsXml(u"2011-4-11"_s, {}, u"晚间"_s));
    build();
    EXPECT_EQ(frame().windowTitle(), u"卡林"_s);
    EXPECT_EQ(frame().toolBarArea(&frame().commandBar()), Qt::BottomToolBarArea);

    PageTabControl& tabs = frame().pageTabs();
    ASSERT_EQ(tabs.count(), 2);
    EXPECT_EQ(tabs.tabText(0), u"节目预告"_s);
    EXPECT_EQ(tabs.tabText(1), u"节目预订"_s);
    EXPECT_EQ(tabs.itemRect(0).size(), QSize(118, 28));
    EXPECT_EQ(tabs.currentIndex(), 0);

    ASSERT_TRUE(qarlin::test::showActive(frame()));
    // The pages are children of the tab control, so this is in its coordinates: the full width,
    // starting below the row of tabs and as high as what is left.
    const QRect pageArea(0, tabs.tabRowBottom(), tabs.width(), tabs.height() - tabs.tabRowBottom());
    EXPECT_EQ(frame().previewPage().parentWidget(), &tabs);
    EXPECT_EQ(frame().previewPage().geometry(), pageArea);
    EXPECT_EQ(frame().bookingPage().geometry(), pageArea);
    EXPECT_TRUE(frame().previewPage().isVisible());
    EXPECT_FALSE(frame().bookingPage().isVisible());
    // The hidden booking page must follow the new size too, or it would come up with the old one
    // at the next switch.
    frame().resize(frame().width() + 40, frame().height() + 60);
    settle();
    EXPECT_EQ(frame().bookingPage().width(), tabs.width());
    EXPECT_EQ(frame().previewPage().height(), tabs.height() - tabs.tabRowBottom());

    EXPECT_FALSE(frame().trayIcon().icon().isNull());
    ASSERT_EQ(frame().bookingPage().getRules().size(), 1u);
    EXPECT_EQ(frame().bookingPage().getRules().front().name, u"晚间"_s);
    // Nothing runs before start(): the listings come with the first update.
    settle();
    EXPECT_TRUE(dialogs.updateModes.empty());
    EXPECT_FALSE(frame().weeklyTimer().isActive());
}

TEST_F(MainFrameTest, FirstUpdateDownloadsOnlyWhenTheCurrentWeekIsMissing) {
    // The pass without the week comes first, since an installed week would still be there for the
    // next pass.
    for (const bool installed : {false, true}) {
        SCOPED_TRACE(installed ? "installed" : "missing");
        dialogs.updateModes.clear();
        // The run count belongs to the fixture and carries over to the next frame. Left at 1, it
        // would count the earlier frame's run for the new one.
        finishedRuns = 0;
        if (installed)
            installWeek();
        build();
        startAndSettle();
        // Mode 0 only reloads the listings, mode 1 downloads them.
        EXPECT_EQ(dialogs.updateModes, std::vector<int>{installed ? 0 : 1});
        EXPECT_TRUE(frame().weeklyTimer().isActive());
        // Due at local midnight of the coming Monday, given in milliseconds while localSecs gives
        // seconds.
        EXPECT_EQ(frame().weeklyTimer().dueMs(), clock.localSecs(u"2011-04-18 00:00"_s) * 1000);
        destroy();
    }
}

// Counts the paints a widget receives.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A filter sees the event before the widget handles it, so the count rises just ahead of
        // the painting itself.
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

TEST_F(MainFrameTest, TheFirstUpdateWaitsUntilTheShownFrameHasPainted) {
    installWeek();
    build();
    const PaintCounter tabs(frame().pageTabs());
    // Stays at -1 if no update ran, so the check further down can tell that from a run that came
    // before the first paint, which would leave 0.
    int paintsBeforeRun = -1;
    dialogs.duringUpdate = [&] { paintsBeforeRun = tabs.paints; };
    app().start(); // shows the frame, which has not been painted yet
    EXPECT_TRUE(frame().weeklyTimer().isActive());
    ASSERT_TRUE(waitForUpdates(1));
    EXPECT_GE(paintsBeforeRun, 1) << "the wait dialog came before the window had shown itself";
    EXPECT_EQ(dialogs.updateModes, std::vector<int>{0});
    EXPECT_GT(shownList().count(), 0) << "the week read while the frame painted itself reached the lists";
    // Later paints start nothing more, once the calls they could have queued have run.
    const int paints = tabs.paints;
    // repaint paints before it returns, so the count can be checked at once. The settle after it
    // then gives any call queued by that paint the chance to run.
    frame().pageTabs().repaint();
    ASSERT_GT(tabs.paints, paints);
    settle();
    EXPECT_EQ(dialogs.updateModes.size(), 1u);
}

TEST_F(MainFrameTest, EveryUpdateOutcomeReloadsTheBookingsAndOnlyAFailureIsReported) {
    struct Case {
        const char* name;
        // The dialog's result and a success flag. Only an accepted dialog with the flag at 0 is a
        // failure, while a rejected one was cancelled and brings no message.
        FrameDialogs::UpdateOutcome outcome;
        bool box;
    };
    buildStarted();
    EXPECT_TRUE(boxes.shown.isEmpty());
    ASSERT_GT(shownList().count(), 0) << "the first run loaded the listings";
    const std::vector<StoredRow> rows = futureRowsOfToday(3);
    ASSERT_EQ(rows.size(), 3u);

    int run = 1;
    for (const Case& c : {Case{"success", {QDialog::Accepted, 1}, false}, Case{"failure", {QDialog::Accepted, 0}, true},
                          Case{"cancelled", {QDialog::Rejected, 0}, false}}) {
        SCOPED_TRACE(c.name);
        boxes.shown.clear();
        // Another booking in the file each time: the run reads the file again whatever its outcome.
        const std::size_t booked = static_cast<std::size_t>(run);
        // The first pass writes one row, the second two and the third three. The expected number
        // is fixed before the run counter goes up, so a run that skipped the file would show the
        // number of the pass before.
        writeBookings(bookingsXml(u"2011-4-11"_s, std::vector<StoredRow>(rows.begin(), rows.begin() + run)));
        dialogs.scripted = c.outcome;
        frame().runCommand(Command::UpdateListings);
        ASSERT_TRUE(waitForUpdates(++run));
        EXPECT_EQ(dialogs.updateModes.back(), 1);
        EXPECT_EQ(static_cast<std::size_t>(app().frame().bookingPage().bookedListBox()->count()), booked);
        EXPECT_EQ(QApplication::focusWidget(), frame().previewPage().channelTree());
        if (c.box) {
            ASSERT_EQ(boxes.shown.size(), 1);
            EXPECT_EQ(boxes.shown[0].text, u"更新节目失败，请检查网络连接是否正确并重试！"_s);
            EXPECT_EQ(boxes.shown[0].caption, u"卡林"_s);
            EXPECT_EQ(boxes.shown[0].icon, MessageBoxes::Icon::Warning);
        } else {
            EXPECT_TRUE(boxes.shown.isEmpty());
        }
        frame().bookingPage().setFocus();
    }
}

TEST_F(MainFrameTest, AnUpdateLeavesTheFocusOnTheBookingPageWhileThatIsShown) {
    buildStarted();
    switchTo(1);
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(frame().bookingPage().isAncestorOf(focused));
    frame().runCommand(Command::UpdateListings);
    ASSERT_TRUE(waitForUpdates(2));
    EXPECT_EQ(QApplication::focusWidget(), focused);
    // The frame's own focusWidget also remembers a hidden child that was asked to take the focus.
    // It would give away a request made to the tree that the check before this one cannot see.
    EXPECT_NE(frame().focusWidget(), frame().previewPage().channelTree());
}

TEST_F(MainFrameTest, AnUpdateRequestedDuringARunIsCarriedOutOnceAfterIt) {
    installWeek();
    build();
    int requestsDuringRun = 0;
    dialogs.duringUpdate = [&] {
        // The hook is called again in the second run. Without this return it would ask for more
        // updates there and the runs would go on.
        if (requestsDuringRun++ > 0)
            return;
        // As the weekly timer or the menu would while the wait dialog's loop runs.
        frame().postUpdate(UpdateMode::ReloadOnly);
        // The two requests are merged into one run, and the download wins over the reload asked
        // for before it.
        frame().postUpdate(UpdateMode::Download);
        // Runs the event loop inside the update, which is where a posted request could start a
        // second run within the first.
        settle();
        EXPECT_TRUE(frame().isUpdateRunning());
        EXPECT_EQ(dialogs.updateModes.size(), 1u) << "nothing starts alongside the run";
    };
    app().start();
    ASSERT_TRUE(waitForUpdates(2));
    settle(); // a third run would have been queued by the end of the second
    EXPECT_EQ(dialogs.updateModes, (std::vector<int>{0, 1})) << "one run after, with the download asked for";
    EXPECT_EQ(dialogs.maxDepth, 1);
    EXPECT_FALSE(frame().isUpdateRunning());
}

TEST_F(MainFrameTest, PageSwitchRefreshesUserRowsAndDisablesBookAndUnbook) {
    buildStarted();
    ASSERT_GE(selectFutureRow(), 0);
    frame().runCommand(Command::Book);
    settle();
    ASSERT_TRUE(frame().previewPage().bookingsChanged());
    // Booking marks the listings page as changed but leaves the booked list alone. The rows are
    // carried over when the page is switched, which also clears the mark.
    EXPECT_EQ(frame().bookingPage().bookedListBox()->count(), 0);

    switchTo(1);
    EXPECT_TRUE(frame().isBookingPageShown());
    EXPECT_TRUE(frame().bookingPage().isVisible());
    EXPECT_FALSE(frame().previewPage().isVisible());
    EXPECT_EQ(frame().bookingPage().bookedListBox()->count(), 1);
    EXPECT_FALSE(frame().previewPage().bookingsChanged());
    EXPECT_TRUE(frame().bookingPage().isAncestorOf(QApplication::focusWidget()));
    // Taken by position: the programme submenu is the third entry of the popup menu, and its first
    // two entries are book and unbook. A new order in the menu has to be followed here.
    const QMenu* programmes = frame().commandBar().popupMenu()->actions().at(2)->menu();
    for (Command command : {Command::Book, Command::Unbook}) {
        EXPECT_FALSE(frame().isCommandEnabled(command));
        EXPECT_FALSE(frame().commandBar().button(command)->isEnabled());
    }
    EXPECT_FALSE(programmes->actions().at(0)->isEnabled());
    EXPECT_FALSE(programmes->actions().at(1)->isEnabled());
    EXPECT_TRUE(frame().isCommandEnabled(Command::PreviousBooking));
    EXPECT_TRUE(frame().isCommandEnabled(Command::NextBooking));

    switchTo(0);
    EXPECT_TRUE(frame().previewPage().isVisible());
    EXPECT_FALSE(frame().bookingPage().isVisible());
    EXPECT_TRUE(frame().isCommandEnabled(Command::Book));
    EXPECT_TRUE(frame().commandBar().button(Command::Unbook)->isEnabled());
    EXPECT_TRUE(frame().previewPage().isAncestorOf(QApplication::focusWidget()));

    // A second switch without new bookings leaves the rows as they are.
    switchTo(1);
    EXPECT_EQ(frame().bookingPage().bookedListBox()->count(), 1);
}

TEST_F(MainFrameTest, BookAndUnbookArePostedToTheListingsPage) {
    buildStarted();
    const int row = selectFutureRow();
    ASSERT_GE(row, 0);
    frame().runCommand(Command::Book);
    EXPECT_EQ(shownList().entryAt(row)->booked, 0) << "posted, not called";
    settle();
    EXPECT_EQ(shownList().entryAt(row)->booked, 1);
    frame().runCommand(Command::Unbook);
    settle();
    EXPECT_EQ(shownList().entryAt(row)->booked, 0);
}

TEST_F(MainFrameTest, PreviousAndNextBookingActOnTheShownPage) {
    buildStarted();
    const std::vector<StoredRow> rows = futureRowsOfToday(2);
    ASSERT_EQ(rows.size(), 2u);
    writeBookings(bookingsXml(u"2011-4-11"_s, rows));
    // A cancelled run still reads the bookings file again, which makes it the plainest way to
    // bring in rows written by hand.
    dialogs.scripted = {QDialog::Rejected, 0};
    frame().runCommand(Command::UpdateListings); // reads the bookings again
    ASSERT_TRUE(waitForUpdates(2));
    ProgramListBox* booked = frame().bookingPage().bookedListBox();
    ASSERT_EQ(booked->count(), 2);

    // Listings page: from a row before both bookings, "下一个预订" selects a booked row.
    ProgramListBox& list = shownList();
    // Both bookings are later than now, so the first row of the day stands before them.
    list.setCurrentSelection(0);
    frame().runCommand(Command::NextBooking);
    ASSERT_GE(list.currentSelection(), 0);
    EXPECT_EQ(list.entryAt(list.currentSelection())->booked, 1);
    const int first = list.currentSelection();
    frame().runCommand(Command::NextBooking);
    EXPECT_GT(list.currentSelection(), first);
    EXPECT_EQ(list.entryAt(list.currentSelection())->booked, 1);
    frame().runCommand(Command::PreviousBooking);
    EXPECT_EQ(list.currentSelection(), first);
    EXPECT_EQ(booked->currentSelection(), -1) << "the booked list is left alone";

    // Booking page: the booked list's selection moves instead.
    switchTo(1);
    booked->setCurrentSelection(0);
    // Kept to show that the commands leave the hidden listings where they were while they move the
    // booked list.
    const int listingSelection = list.currentSelection();
    frame().runCommand(Command::NextBooking);
    EXPECT_EQ(booked->currentSelection(), 1);
    frame().runCommand(Command::PreviousBooking);
    EXPECT_EQ(booked->currentSelection(), 0);
    EXPECT_EQ(list.currentSelection(), listingSelection);
}

TEST_F(MainFrameTest, CurrentProgrammeFromTheBookingPageReturnsToTodaysListings) {
    buildStarted();
    switchTo(1);
    // Moves the listings off today, so the command has to choose the day as well as the page.
    frame().previewPage().dayTabs()->setCurrentIndex(6);
    frame().runCommand(Command::CurrentProgramme);
    settle();
    EXPECT_EQ(frame().pageTabs().currentIndex(), 0);
    EXPECT_TRUE(frame().previewPage().isVisible());
    EXPECT_FALSE(frame().bookingPage().isVisible());
    EXPECT_TRUE(frame().isCommandEnabled(Command::Book));
    EXPECT_TRUE(frame().isCommandEnabled(Command::Unbook));
    EXPECT_EQ(frame().previewPage().selectedTab(), WeekModel(clock).todayTab());
    const ProgramListBox& list = shownList();
    ASSERT_GE(list.currentSelection(), 0);
    // The selected programme must have begun. A row that is still to come would mean that the
    // command picked the next one instead of the one on air.
    const ProgramEntry* onAir = list.entryAt(list.currentSelection());
    ASSERT_NE(onAir, nullptr);
    EXPECT_LE(onAir->start, clock.nowSecs());
}

TEST_F(MainFrameTest, MenuCommandsReachTheirDialogsAndTheUpdate) {
    buildStarted();
    frame().runCommand(Command::Help);
    frame().runCommand(Command::About);
    EXPECT_EQ(dialogs.helpRuns, 1);
    EXPECT_EQ(dialogs.aboutRuns, 1);
    // Triggered through the action as a menu item would be, in contrast to the direct calls above,
    // so both ways are covered.
    frame().commandAction(Command::UpdateListings)->trigger();
    ASSERT_TRUE(waitForUpdates(2));
    EXPECT_EQ(dialogs.updateModes, (std::vector<int>{0, 1}));
    frame().commandAction(Command::Help)->trigger();
    EXPECT_EQ(dialogs.helpRuns, 2);
}

TEST_F(MainFrameTest, SaveCommandsWriteTheBookingsFile) {
    for (const Command command : {Command::Save, Command::SaveAlias}) {
        SCOPED_TRACE(static_cast<int>(command));
        // The file of the pass before would still be there and spoil the check that an unchanged
        // frame saves nothing.
        QFile::remove(data.filePath(u"tv.qdx"_s));
        finishedRuns = 0;
        buildStarted();
        frame().runCommand(command);
        EXPECT_FALSE(QFile::exists(data.filePath(u"tv.qdx"_s))) << "nothing changed, nothing saved";
        ASSERT_GE(selectFutureRow(), 0);
        frame().runCommand(Command::Book);
        settle();
        frame().runCommand(command);
        const QByteArray saved = qarlin::test::readFile(data.filePath(u"tv.qdx"_s));
        EXPECT_TRUE(saved.contains("weekday=\"2\"")) << saved.toStdString();
        EXPECT_FALSE(frame().previewPage().bookingsChanged());
        EXPECT_EQ(frame().bookingPage().bookedListBox()->count(), 1) << "saving refreshes the booked list";
        destroy();
    }
}

TEST_F(MainFrameTest, AcceleratorsActFromAnyControlOfTheFrameAndDisabledOnesAreSwallowed) {
    buildStarted();
    switchTo(1);
    QLineEdit* edit = frame().bookingPage().programEdit();
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, 2000));
    KeyCounter counter;
    edit->installEventFilter(&counter);

    QTest::keyClick(edit, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(dialogs.exitRuns, 1);
    EXPECT_EQ(counter.presses, 0);

    ASSERT_GE(selectFutureRow(), 0);
    // Calls the page directly, because the Book command is disabled while the booking page is
    // shown.
    frame().previewPage().book();
    QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QFile::exists(data.filePath(u"tv.qdx"_s)));
    EXPECT_EQ(counter.presses, 0);

    // With its command disabled the key is still the frame's: it reaches neither command nor edit.
    frame().commandAction(Command::Exit)->setEnabled(false);
    QTest::keyClick(edit, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(dialogs.exitRuns, 1);
    EXPECT_EQ(counter.presses, 0);

    // Other keys, editing keys among them, go to the control.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_X);
    EXPECT_EQ(counter.presses, 2);
    EXPECT_EQ(edit->text(), u"x"_s);
}

TEST_F(MainFrameTest, FindKeysBelongToTheListingsPageOnly) {
    buildStarted();
    FindBar& bar = *frame().previewPage().findBar();
    switchTo(1);
    QLineEdit* edit = frame().bookingPage().programEdit();
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, 2000));
    QTest::keyClick(edit, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_F3);
    // isHidden tells whether the bar itself was opened. isVisible would be false here in any case,
    // since the page around the bar is not shown.
    EXPECT_TRUE(bar.isHidden()) << "the booking page has no find bar";

    switchTo(0);
    ProgramListBox& list = shownList();
    list.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.hasFocus(); }, 2000));
    QTest::keyClick(&list, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(bar.isVisible());
    EXPECT_EQ(QApplication::focusWidget(), bar.edit());
    // The frame's key handling leaves the bar's keys to it: Escape closes it, and the focus is
    // back in the list.
    QTest::keyClick(bar.edit(), Qt::Key_Escape);
    EXPECT_TRUE(bar.isHidden());
    EXPECT_EQ(QApplication::focusWidget(), &shownList());
}

TEST_F(MainFrameTest, ExitConfirmationFromTheMenuAndFromTheWindowManager) {
    struct Case {
        const char* name;
        int answer;
        bool closed;
        bool minimised;
    };
    for (const bool fromWindowManager : {false, true}) {
        for (const Case& c :
             {Case{"cancel", QDialog::Rejected, false, false},
              Case{"minimise", ExitDialog::MinimiseRunning, false, true}, Case{"ok", QDialog::Accepted, true, false}}) {
            SCOPED_TRACE(std::string(c.name) + (fromWindowManager ? " close" : " menu"));
            build();
            ASSERT_TRUE(qarlin::test::showActive(frame()));
            // The dialogs outlive the frame, so each of the six passes, two ways of leaving by
            // three answers, counts from zero.
            dialogs.exitRuns = 0;
            dialogs.exitAnswers = {c.answer};
            if (fromWindowManager)
                frame().close();
            else
                frame().runCommand(Command::Exit);
            settle();
            EXPECT_EQ(dialogs.exitRuns, 1);
            // Qt counts a minimised window as visible, so after the minimise answer both this
            // check and the next one are true.
            EXPECT_EQ(frame().isVisible(), !c.closed);
            EXPECT_EQ(frame().isMinimized(), c.minimised);
            destroy();
        }
    }
}

TEST_F(MainFrameTest, NoUpdateStartsOnceTheExitWasConfirmed) {
    buildStarted();
    frame().postUpdate(UpdateMode::Download); // queued before the answer, as a weekly check could be
    dialogs.exitAnswers = {QDialog::Accepted};
    frame().runCommand(Command::Exit);
    settle();
    EXPECT_FALSE(frame().isVisible());
    // The one run is that of the start. The queued download was still waiting when the exit was
    // confirmed, and settle has since given it its chance.
    EXPECT_EQ(dialogs.updateModes.size(), 1u);
}

TEST_F(MainFrameTest, AReminderNoNotificationServiceTookIsShownByTheFrame) {
    build();
    frame().showReminder(u"卡林"_s, u"CCTV-1 周三 19:00 新闻联播"_s);
    // The offscreen platform has no tray host: a message box tells it.
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].caption, u"卡林"_s);
    EXPECT_EQ(boxes.shown[0].text, u"CCTV-1 周三 19:00 新闻联播"_s);
    EXPECT_EQ(boxes.shown[0].icon, MessageBoxes::Icon::Information);
}

TEST_F(MainFrameTest, WithoutANotificationServiceTheDueReminderComesFromTheFrame) {
    // No session bus: the program's own scheduler finds no notification service.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/qarlin-test-bus");
    desktopScheduler = true;
    buildStarted();
    const ProgramListBox& list = shownList();
    const int row = selectFutureRow();
    ASSERT_GE(row, 0);
    const ProgramEntry& entry = *list.entryAt(row);
    // One second before the start the row still lies in the future and can be booked. The clock is
    // then moved to the exact start, when the reminder is due.
    clock.setNowMs((entry.start - 1) * 1000);
    frame().runCommand(Command::Book);
    settle();
    switchTo(1); // the booked list learns of it, the reminder thread arms it
    ASSERT_EQ(frame().bookingPage().bookedListBox()->count(), 1);
    clock.setNowMs(entry.start * 1000);
    // The reminder comes by way of another thread, so one settle is not enough and the box is
    // waited for, up to 15 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.shown.isEmpty(); }, 15000));
    EXPECT_EQ(boxes.shown[0].caption, u"卡林"_s);
    EXPECT_TRUE(boxes.shown[0].text.contains(entry.title)) << boxes.shown[0].text.toStdString();
}

TEST_F(MainFrameTest, TrayClickAndActivationBringTheMinimisedFrameBack) {
    build();
    ASSERT_TRUE(qarlin::test::showActive(frame()));
    frame().showMinimized();
    settle();
    ASSERT_TRUE(frame().isMinimized());
    // The signal is emitted by hand, as the offscreen platform has no tray to click on. Context
    // stands for the right button, Trigger for the left.
    Q_EMIT frame().trayIcon().activated(QSystemTrayIcon::Context);
    settle();
    EXPECT_TRUE(frame().isMinimized()) << "only a left click shows the frame";
    Q_EMIT frame().trayIcon().activated(QSystemTrayIcon::Trigger);
    settle();
    EXPECT_FALSE(frame().isMinimized());
    EXPECT_TRUE(frame().isVisible());

    frame().showMinimized();
    settle();
    app().activate();
    settle();
    EXPECT_FALSE(frame().isMinimized());
}

TEST_F(MainFrameTest, DestroyingTheFrameSavesWhatChanged) {
    buildStarted();
    // Nothing was booked, so destroying the frame must not leave a file behind.
    destroy();
    EXPECT_FALSE(QFile::exists(data.filePath(u"tv.qdx"_s)));

    finishedRuns = 0;
    build();
    startAndSettle();
    ASSERT_GE(selectFutureRow(), 0);
    // Booked without a save command, so only the destruction of the frame can write it.
    frame().previewPage().book();
    destroy();
    const QByteArray saved = qarlin::test::readFile(data.filePath(u"tv.qdx"_s));
    EXPECT_TRUE(saved.contains("<week date=\"2011-4-11\"><channel")) << saved.toStdString();
}

TEST_F(MainFrameTest, WeeklyCheckDownloadsWhenTheNewWeekIsMissing) {
    for (const bool newWeekInstalled : {false, true}) {
        SCOPED_TRACE(newWeekInstalled ? "installed" : "missing");
        // The pass before left the clock on the Monday, so it goes back to the Wednesday, or the
        // new frame would start in the wrong week.
        clock.setLocal(u"2011-04-13 12:00"_s);
        finishedRuns = 0;
        dialogs.updateModes.clear();
        buildStarted();
        if (newWeekInstalled)
            installWeek(QDate(2011, 4, 18));
        WeeklyTimer& weekly = frame().weeklyTimer();
        const std::int64_t monday = clock.localSecs(u"2011-04-18 00:00"_s) * 1000;
        ASSERT_EQ(weekly.dueMs(), monday);

        clock.setNowMs(monday - 1000);
        // Called directly, so the test does not have to wait for the real timer to fire.
        weekly.check();
        settle();
        EXPECT_EQ(dialogs.updateModes.size(), 1u) << "nothing before Monday";

        clock.setNowMs(monday);
        weekly.check();
        if (newWeekInstalled) {
            // No run is expected, so there is nothing to wait for. Settling gives a wrongly posted
            // one time to start before the count is checked.
            settle();
            EXPECT_EQ(dialogs.updateModes.size(), 1u);
        } else {
            ASSERT_TRUE(waitForUpdates(2));
            EXPECT_EQ(dialogs.updateModes.back(), 1);
        }
        EXPECT_TRUE(weekly.isActive());
        // Seven days are 604,800,000 ms, which leads from 18 April to 25 April, and the check has
        // to arm this whether or not it downloaded.
        EXPECT_EQ(weekly.dueMs(), monday + 7LL * 24 * 3600 * 1000) << "armed for the Monday after";
        destroy();
    }
}

TEST_F(MainFrameTest, PastRowsArePurgedOnTheReminderThreadsRequest) {
    buildStarted();
    const std::vector<StoredRow> rows = futureRowsOfToday(2);
    ASSERT_EQ(rows.size(), 2u);
    writeBookings(bookingsXml(u"2011-4-11"_s, rows));
    dialogs.scripted = {QDialog::Rejected, 0};
    frame().runCommand(Command::UpdateListings);
    ASSERT_TRUE(waitForUpdates(2));
    ProgramListBox* booked = frame().bookingPage().bookedListBox();
    ASSERT_EQ(booked->count(), 2);
    // Both starts are copied now, because the purge removes the first row and the second then
    // moves up to index 0.
    const std::int64_t firstStart = booked->entryAt(0)->start;
    const std::int64_t secondStart = booked->entryAt(1)->start;
    ASSERT_LT(firstStart, secondStart);

    // The first booking's start has passed: the reminder thread arms the second and asks for the purge.
    clock.setNowMs((firstStart + 60) * 1000);
    frame().bookingPage().wakeReminders();
    // The purge is asked for by the reminder thread, so the list shrinks at some later moment and
    // is polled, for ten seconds at most.
    ASSERT_TRUE(QTest::qWaitFor([&] { return booked->count() == 1; }, 10000));
    EXPECT_EQ(booked->entryAt(0)->start, secondStart);
}

} // namespace
