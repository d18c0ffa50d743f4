/*
 * Checks that a row chosen in the on-now window or the booked list comes up in the listings page,
 * and that bookings, favourites and reloads reach the other windows. SetUp() has the frame shown
 * and its first update run finished before a test body begins. The expected row is taken from the
 * catalog, through OnAir or the list itself, and compared by address with what the page selected.
 * channelNamed() does more than look up: it moves the tree's selection, which some tests build on
 * and others have to move away again.
 */
#include "FrameFixture.h"
#include "gui/booking/BookingPage.h"
#include "gui/controls/ChannelGroupBox.h"
#include "gui/controls/PageTabControl.h"
#include "gui/controls/TintedTreeView.h"
#include "gui/grid/ProgrammeGridLayout.h"
#include "gui/grid/ProgrammeGridView.h"
#include "gui/grid/ProgrammeGridWindow.h"
#include "gui/onnow/OnNowList.h"
#include "gui/onnow/OnNowModel.h"
#include "gui/onnow/OnNowWindow.h"
#include "gui/preview/PreviewPage.h"
#include "gui/preview/ProgramListBox.h"
#include "gui/probe/WidgetProbe.h"

#include "core/schedule/OnAir.h"
#include "core/schedule/WeekModel.h"

#include <QSignalSpy>
#include <QTest>
#include <QTreeWidgetItem>

using namespace Qt::StringLiterals;
using namespace qarlin;
using namespace qarlin::gui;
using namespace qarlin::gui::test;

namespace {

// The frame over the sample week, Wednesday 12:00; the on-now window and the booked list hand
// their rows to the listings page.
class ShowInListingsTest : public FrameFixture {
protected:
    // The week must be in place before the start, whose update run loads it. Showing the frame
    // first lets it take focus and keys.
    void SetUp() override {
        installWeek();
        build();
        ASSERT_TRUE(qarlin::test::showActive(frame()));
        startAndSettle();
    }

    PreviewPage& preview() { return frame().previewPage(); }
    // Looks up the selected tab at each call, so after a tab change it names another list; a
    // reference kept from before would still mean the old day.
    ProgramListBox& shownList() { return *preview().programList(preview().selectedTab()); }
    const ProgramEntry* selectedEntry() { return shownList().entryAt(shownList().currentSelection()); }
    QString chosenChannel() {
        // Without a current item the result is an empty string, so a comparison fails instead of
        // reading through null.
        const QTreeWidgetItem* item = preview().channelTree()->currentItem();
        return item != nullptr ? item->text(0) : QString();
    }

    OnNowWindow& openOnNow() {
        frame().runCommand(Command::OnNow);
        settle();
        return *frame().onNowWindow();
    }
    // The on-now row of `channel` chosen and `key` pressed on it.
    void pressOnNow(OnNowWindow& window, const Channel& channel, Qt::Key key) {
        // The model finds the row by the channel's address, so `channel` has to be the catalog's
        // own object, not an equal copy.
        window.list()->setCurrentIndex(window.model().index(window.model().rowOf(&channel)));
        QTest::keyClick(window.list(), key);
        settle();
    }
    // The catalog's channel, as the tree chooses it.
    const Channel& channelNamed(const char16_t* name) {
        // The channels sit below the group items, which a search without MatchRecursive would not
        // go into.
        const QList<QTreeWidgetItem*> items =
            preview().channelTree()->findItems(QString::fromUtf16(name), Qt::MatchExactly | Qt::MatchRecursive);
        preview().channelTree()->setCurrentItem(items.value(0));
        return *preview().currentChannel();
    }
};

TEST_F(ShowInListingsTest, EnterInTheOnNowWindowShowsTheProgrammeOnTheAirInTheListings) {
    const Channel& channel = channelNamed(u"湖南卫视");
    const OnAir air = OnAir::at(channel, clock.nowSecs());
    ASSERT_TRUE(air.current);
    // Starting from the booking page makes the switch back to page 0 observable.
    frame().pageTabs().setCurrentIndex(1);
    settle();
    pressOnNow(openOnNow(), channel, Qt::Key_Return);
    EXPECT_EQ(frame().pageTabs().currentIndex(), 0);
    EXPECT_EQ(chosenChannel(), u"湖南卫视"_s);
    EXPECT_EQ(preview().selectedTab(), WeekModel::tabIndex(air.current.dayIndex));
    EXPECT_EQ(selectedEntry(), air.current.entry);
    // Focus may arrive only after the frame's window has become active again, hence the wait
    // instead of a plain check.
    EXPECT_TRUE(QTest::qWaitFor([this] { return shownList().hasFocus(); }, 2000));
}

TEST_F(ShowInListingsTest, SpaceInTheOnNowWindowTogglesTheBookingEverywhere) {
    const Channel& channel = channelNamed(u"湖南卫视");
    // The OnAir is a temporary, but its entry points to the catalog's row, so the pointer can be
    // used after this statement and shows each toggle.
    const ProgramEntry* onAir = OnAir::at(channel, clock.nowSecs()).current.entry;
    ASSERT_NE(onAir, nullptr);
    OnNowWindow& window = openOnNow();
    const QModelIndex row = window.model().index(window.model().rowOf(&channel));
    // Set up after the window has opened and before the key, so that it records the changes Space
    // makes and not the first filling.
    QSignalSpy marks(&window.model(), &QAbstractItemModel::dataChanged);
    pressOnNow(window, channel, Qt::Key_Space);
    EXPECT_EQ(onAir->booked, 1);
    ASSERT_FALSE(marks.isEmpty()) << "the window draws the new mark";
    // The third argument of dataChanged is the list of changed roles; BookedRole must be named
    // there for a view that repaints by role.
    EXPECT_TRUE(marks.back()[2].value<QList<int>>().contains(OnNowModel::BookedRole));
    EXPECT_EQ(window.model().data(row, OnNowModel::BookedRole).toInt(), 1);
    EXPECT_TRUE(preview().bookingsChanged());
    EXPECT_TRUE(saveDelay.isArmed());
    pressOnNow(window, channel, Qt::Key_Space);
    EXPECT_EQ(onAir->booked, 0);
    EXPECT_EQ(window.model().data(row, OnNowModel::BookedRole).toInt(), 0);
}

TEST_F(ShowInListingsTest, AnUpdateReadsTheOnNowRowsAgain) {
    OnNowWindow& window = openOnNow();
    const Channel& channel = channelNamed(u"湖南卫视");
    // The row number is kept, not the row, since the reload replaces the rows. The same week is
    // loaded again, so the channel stays at that number.
    const int row = window.model().rowOf(&channel);
    frame().postUpdate(UpdateMode::ReloadOnly);
    ASSERT_TRUE(waitForUpdates(2));
    EXPECT_EQ(window.model().rowAt(row)->current.get(), OnAir::at(channel, clock.nowSecs()).current.entry)
        << "the row of the reloaded listings, not the one it replaced";
}

TEST_F(ShowInListingsTest, TheOnNowAndGridFiltersOfferTheFavouritesMarkedInTheTree) {
    // Both windows are open before the channel is marked, so their filters have to take up the new
    // group while showing.
    OnNowWindow& onNow = openOnNow();
    frame().runCommand(Command::ProgrammeGrid);
    settle();
    ProgrammeGridWindow& grid = *frame().programmeGrid();
    ChannelGroupBox* filters[] = {onNow.groupFilter(), &grid.groupFilter()};
    for (ChannelGroupBox* filter : filters)
        EXPECT_EQ(filter->findText(PreviewPage::favouritesGroupName), -1) << filter->objectName().toStdString();

    const Channel& channel = channelNamed(u"湖南卫视");
    // Acts on the tree's current channel, which channelNamed() has just set.
    preview().toggleFavourite();
    settle();
    for (ChannelGroupBox* filter : filters) {
        const int favourites = filter->findText(PreviewPage::favouritesGroupName);
        // The favourites are expected right after the filter's first entry, at index 1.
        ASSERT_EQ(favourites, 1) << filter->objectName().toStdString();
        filter->setCurrentIndex(favourites);
    }
    ASSERT_EQ(onNow.model().rowCount(), 1);
    EXPECT_EQ(onNow.model().rowAt(0)->channel, &channel);
    ASSERT_EQ(grid.view().grid().lineCount(), 1);
    EXPECT_EQ(grid.view().grid().lines()[0].channel, &channel);
}

TEST_F(ShowInListingsTest, EnterOrADoubleClickOnABookedRowShowsItSpaceDoesNothing) {
    ASSERT_GE(selectFutureRow(3), 0);
    // Held as an EntryPtr because the row is compared and its booking read until the end of the
    // test.
    const EntryPtr booked = shownList().sharedEntryAt(shownList().currentSelection());
    preview().book();
    settle();
    const Channel* channel = preview().currentChannel();
    ASSERT_NE(channel, nullptr);
    ProgramListBox& bookedList = *frame().bookingPage().bookedListBox();

    // Goes to the booking page and moves the tree off the booked channel, so that showing the row
    // has to restore page, channel and selection. It is run before both Enter and the double
    // click, since each leads back to the listings page.
    const auto onBookedRow = [&] {
        frame().pageTabs().setCurrentIndex(1);
        preview().channelTree()->setCurrentItem(preview().channelTree()->topLevelItem(1));
        settle();
        bookedList.setFocus();
        bookedList.setCurrentSelection(0);
    };
    onBookedRow();
    ASSERT_EQ(bookedList.count(), 1);
    // In the on-now and grid windows Space toggles a booking; here page, booking and list must
    // stay as they are.
    QTest::keyClick(&bookedList, Qt::Key_Space);
    settle();
    EXPECT_EQ(frame().pageTabs().currentIndex(), 1);
    EXPECT_EQ(booked->booked, 1);
    EXPECT_EQ(bookedList.count(), 1);

    QTest::keyClick(&bookedList, Qt::Key_Return);
    settle();
    EXPECT_EQ(frame().pageTabs().currentIndex(), 0);
    EXPECT_EQ(chosenChannel(), channel->displayName);
    EXPECT_EQ(preview().selectedTab(), WeekModel::tabIndex(2));
    EXPECT_EQ(selectedEntry(), booked.get());
    EXPECT_EQ(booked->booked, 1) << "Enter there shows the row, it does not toggle it";

    onBookedRow();
    const QPoint at = bookedList.itemRect(0).center();
    // An item view gets its mouse events through the viewport, and itemRect() is used in those
    // coordinates.
    QTest::mouseClick(bookedList.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(bookedList.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(bookedList.viewport(), Qt::LeftButton, {}, at);
    settle();
    EXPECT_EQ(frame().pageTabs().currentIndex(), 0);
    EXPECT_EQ(selectedEntry(), booked.get());
}

} // namespace
