/*
 * Drives the programme grid window through the whole frame: opening it by key or command, handing
 * a cell's programme to the listings page, toggling a booking and remaking the cells after a
 * reload. The tests call buildStarted() first, and grid() and view() may be used only once the
 * window has been opened, because frame().programmeGrid() is null until then. Grid, listings page
 * and catalog share the same row objects, so rows are compared by address and a booking shows up
 * in the entry a test holds.
 */
#include "FrameFixture.h"

#include "gui/app/CommandBar.h"
#include "gui/booking/BookingPage.h"
#include "gui/controls/DayTabControl.h"
#include "gui/controls/PageTabControl.h"
#include "gui/controls/TintedTreeView.h"
#include "gui/grid/ProgrammeGridView.h"
#include "gui/grid/ProgrammeGridWindow.h"
#include "gui/preview/PreviewPage.h"
#include "gui/preview/ProgramListBox.h"
#include "gui/probe/WidgetProbe.h"

#include "core/schedule/WeekModel.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTabBar>
#include <QTest>

using namespace Qt::StringLiterals;

namespace qarlin::gui::test {

namespace {

// Day indices count from Monday as 0, so Wednesday, where the clock stands, is 2. The grid's day
// tabs take this index as it is, whereas the listings page's tabs need WeekModel::tabIndex().
constexpr int friday = 4;

class ProgrammeGridFrameTest : public FrameFixture {
protected:
    void buildStarted() {
        // The week goes in before the frame starts, so that the run at start has listings to load.
        // That run already counts as the first for waitForUpdates().
        installWeek();
        build();
        ASSERT_TRUE(qarlin::test::showActive(frame()));
        startAndSettle();
    }

    ProgrammeGridWindow& grid() { return *frame().programmeGrid(); }
    ProgrammeGridView& view() { return grid().view(); }
    // F6 from the listings page's tree, as the user opens the window.
    void openByKey() {
        TintedTreeView* tree = frame().previewPage().channelTree();
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_F6);
    }
};

TEST_F(ProgrammeGridFrameTest, F6AndTheProgrammeMenuOpenTheGridOnToday) {
    buildStarted();
    ASSERT_EQ(frame().programmeGrid(), nullptr) << "made on first use";
    openByKey();
    ASSERT_NE(frame().programmeGrid(), nullptr);
    EXPECT_TRUE(grid().isVisible());
    EXPECT_EQ(grid().windowTitle(), u"节目表格"_s);
    EXPECT_EQ(grid().shownDay(), WeekModel::dayIndex(WeekModel(clock).todayTab()));
    ASSERT_NE(view().currentCell(), nullptr);
    // The start is inclusive and the end exclusive: at 12:00 a programme starting at 12:00
    // qualifies, one ending at 12:00 does not.
    EXPECT_LE(view().currentCell()->start, clock.nowSecs()) << "the programme on the air";
    EXPECT_GT(view().currentCell()->end, clock.nowSecs());

    // The item after 当前节目 and 正在播出, with its key beside it.
    auto* menu = frame().commandBar().findChild<QMenu*>(u"节目"_s);
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> items = menu->actions();
    // indexOf() gives -1 for an action that is not in the menu; the two checks below keep current
    // + 1 and current + 2 inside the list.
    const qsizetype current = items.indexOf(frame().commandAction(Command::CurrentProgramme));
    ASSERT_GE(current, 0);
    ASSERT_LT(current + 2, items.size());
    EXPECT_EQ(items[current + 1], frame().commandAction(Command::OnNow));
    QAction* item = items[current + 2];
    EXPECT_EQ(item, frame().commandAction(Command::ProgrammeGrid));
    EXPECT_EQ(item->text(), u"节目表格"_s);
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::Key_F6));

    // Opened again from the menu: the same window, back on today.
    QTest::mouseClick(&grid().dayTabs(), Qt::LeftButton, {}, grid().dayTabs().tabRect(friday).center());
    // Leaving today first gives the last check its meaning: shownDay() has to go from 4 back to 2.
    ASSERT_EQ(grid().shownDay(), friday);
    ProgrammeGridWindow* first = frame().programmeGrid();
    item->trigger();
    EXPECT_EQ(frame().programmeGrid(), first);
    EXPECT_EQ(grid().shownDay(), WeekModel::dayIndex(WeekModel(clock).todayTab()));
}

TEST_F(ProgrammeGridFrameTest, EnterShowsTheCellsProgrammeInTheListingsPage) {
    buildStarted();
    frame().pageTabs().setCurrentIndex(1); // from the booking page too
    settle();
    QLineEdit* edit = frame().bookingPage().programEdit(); // F6 from an edit field of the booking page
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F6);
    ASSERT_NE(frame().programmeGrid(), nullptr);
    EXPECT_TRUE(edit->text().isEmpty());
    ASSERT_TRUE(qarlin::test::showActive(grid()));
    // Friday, the third channel, a few programmes on.
    QTest::mouseClick(&grid().dayTabs(), Qt::LeftButton, {}, grid().dayTabs().tabRect(friday).center());
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Right})
        QTest::keyClick(&view(), key);
    const GridCell* cell = view().currentCell();
    ASSERT_NE(cell, nullptr);
    const EntryPtr entry = cell->entry;
    const Channel* channel = view().grid().lines()[2].channel;
    QTest::keyClick(&view(), Qt::Key_Return);

    PreviewPage& page = frame().previewPage();
    EXPECT_FALSE(frame().isBookingPageShown());
    EXPECT_EQ(page.channelTree()->currentItem()->text(0), channel->displayName);
    EXPECT_EQ(page.selectedTab(), WeekModel::tabIndex(cell->dayIndex));
    ProgramListBox& list = *page.programList(page.selectedTab());
    ASSERT_GE(list.currentSelection(), 0);
    EXPECT_EQ(list.entryAt(list.currentSelection()), entry.get());
    EXPECT_TRUE(list.hasFocus() || QApplication::focusWidget() == &list);
}

TEST_F(ProgrammeGridFrameTest, SpaceTogglesTheBookingAsTheListsDoAndTheMarksFollow) {
    buildStarted();
    frame().runCommand(Command::ProgrammeGrid);
    ASSERT_TRUE(qarlin::test::showActive(grid()));
    QTest::keyClick(&view(), Qt::Key_Right); // the next programme: still to come
    const EntryPtr entry = view().currentCell()->entry;
    ASSERT_FALSE(entry->isBooked());
    // Checked before the key, so that the armed delay seen afterwards comes from Space.
    ASSERT_FALSE(saveDelay.isArmed());

    QTest::keyClick(&view(), Qt::Key_Space);
    EXPECT_TRUE(entry->isBookedByUser());
    EXPECT_TRUE(frame().previewPage().bookingsChanged()) << "the booked list is refreshed at the page switch";
    EXPECT_TRUE(saveDelay.isArmed()) << "and the file written a few seconds on";
    frame().pageTabs().setCurrentIndex(1);
    settle();
    EXPECT_EQ(frame().bookingPage().bookedListBox()->count(), 1);

    QTest::keyClick(&view(), Qt::Key_Space);
    EXPECT_FALSE(entry->isBooked());

    // A rule's booking is the rule's: Space leaves it.
    entry->booked = entry->bookedByRule = 1;
    // The booking fields were written straight into the row the cell points to, so the key meets a
    // rule's booking without any rule being set up.
    QTest::keyClick(&view(), Qt::Key_Space);
    EXPECT_TRUE(entry->isBooked());
    EXPECT_EQ(entry->bookedByRule, 1);
}

TEST_F(ProgrammeGridFrameTest, AnUpdateRemakesTheCellsFromTheReloadedRows) {
    buildStarted();
    frame().runCommand(Command::ProgrammeGrid);
    QTest::keyClick(&view(), Qt::Key_Down);
    // Holding the EntryPtr keeps the old row through the reload: its title can still be read, and
    // no new row can take its address and upset the comparison.
    const EntryPtr before = view().currentCell()->entry;
    frame().postUpdate(UpdateMode::ReloadOnly);
    ASSERT_TRUE(waitForUpdates(2));
    ASSERT_NE(view().currentCell(), nullptr);
    EXPECT_EQ(view().position().line, 1);
    EXPECT_NE(view().currentCell()->entry, before) << "a row of the new load";
    EXPECT_EQ(view().currentCell()->entry->title.toString(), before->title.toString());
    // The cell's row is the catalog's own.
    const Channel& channel = *view().grid().lines()[1].channel;
    // A row left from the old load would have the same title, so only finding the cell's address
    // in the channel's day list shows that the grid draws from the reloaded catalog.
    bool listed = false;
    for (const DayRow& row : channel.days[static_cast<std::size_t>(view().currentCell()->dayIndex)])
        listed = listed || row.get() == view().currentCell()->entry.get();
    EXPECT_TRUE(listed);
}

} // namespace

} // namespace qarlin::gui::test
