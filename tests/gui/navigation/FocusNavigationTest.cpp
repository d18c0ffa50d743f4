/*
 * Checks where the keyboard focus goes in the main frame: which arrow and Tab presses a control
 * keeps, which hand the focus to its neighbour, and which Ctrl keys are held back. Most of it is
 * tables of Path, which runPaths() works through: set up a state, focus a control, press the keys,
 * then compare the focused widget and its state. The paths of one table share a single frame, so
 * what one leaves behind is there for the next, and a few rely on that order. The remaining tests
 * cover an open combo box, scrolling, booking by keys, the clipboard and other windows.
 */
#include "gui/app/FrameFixture.h"

#include "gui/app/FocusNavigator.h"
#include "gui/booking/BookingPage.h"
#include "gui/booking/TimeEdit.h"
#include "gui/controls/CheckListBoxEx.h"
#include "gui/controls/DayTabControl.h"
#include "gui/controls/PageTabControl.h"
#include "gui/controls/TintedTreeView.h"
#include "gui/preview/PreviewPage.h"
#include "gui/preview/ProgramListBox.h"
#include "gui/probe/WidgetProbe.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidgetItem>

#include <functional>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;
using namespace qarlin;
using namespace qarlin::gui;
using namespace qarlin::gui::test;

namespace {

// The helpers are public because the tables' functions and runPaths() reach them through a
// reference to the fixture, which protected members would not allow.
class FocusNavigationTest : public FrameFixture {
protected:
    // The week installed, the frame shown and started, two of today's future programmes booked.
    void SetUp() override {
        installWeek();
        build();
        ASSERT_TRUE(qarlin::test::showActive(frame()));
        startAndSettle();
        // These bookings give the booked list its two rows, so that its top row and its last row
        // are different ones.
        for (int skip = 0; skip < 2; ++skip) {
            ASSERT_GE(selectFutureRow(skip), 0);
            preview().book();
        }
        settle();
    }

public:
    using FrameFixture::frame;

    PreviewPage& preview() { return frame().previewPage(); }
    BookingPage& booking() { return frame().bookingPage(); }
    TintedTreeView* tree() { return preview().channelTree(); }
    DayTabControl* dayTabs() { return preview().dayTabs(); }
    // Looks up the list of the tab selected at the moment of the call, so a pointer kept across a
    // change of tab may no longer be the shown list.
    ProgramListBox* shownList() { return preview().programList(preview().selectedTab()); }
    PageTabControl* pageTabs() { return &frame().pageTabs(); }
    ProgramListBox* bookedList() { return booking().bookedListBox(); }

    // 0 is the preview page and 1 the booking page. Nothing is done when the page is already
    // shown.
    void showPage(int tab) {
        if (pageTabs()->currentIndex() != tab) {
            pageTabs()->setCurrentIndex(tab);
            settle();
        }
    }
    // Setting the focus may take effect only later, so this waits up to two seconds. A failed
    // assertion just leaves this helper, so a caller that must stop has to ask for the failure
    // itself.
    void focus(QWidget* widget) {
        widget->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == widget; }, 2000))
            << widget->objectName().toStdString();
    }

    // The preview page shown, its tree item chosen: group `group`, channel `channel` (-1: the
    // group itself), the group expanded or not.
    TintedTreeView* onTree(int group, int channel, bool expanded) {
        showPage(0);
        // A negative group means the last one. For the channel, -1 stays on the group and anything
        // lower, such as -2, takes the group's last channel.
        QTreeWidgetItem* item = tree()->topLevelItem(group < 0 ? tree()->topLevelItemCount() - 1 : group);
        item->setExpanded(expanded);
        if (channel != -1)
            item = item->child(channel < 0 ? item->childCount() - 1 : channel);
        tree()->setCurrentItem(item);
        settle();
        return tree();
    }
    DayTabControl* onDayTab(int tab) {
        showPage(0);
        dayTabs()->setCurrentIndex(tab);
        settle();
        return dayTabs();
    }
    // The shown list of today's tab with row `row` selected (-1: none), its rows `extent` wide
    // (0: as wide as the list), scrolled to `position` (-1: fully right).
    ProgramListBox* onList(int row, int extent = 0, int position = 0) {
        // Tab 0 is the whole week and the days follow from Monday at 1, so Wednesday, the clock's
        // today, is 3.
        ProgramListBox* list = onListOfTab(3);
        // -1 clears the selection and -2 selects the last row: with 10 rows, 10 - 2 + 1 = 9.
        list->setCurrentSelection(row < -1 ? list->count() + row + 1 : row);
        list->setHorizontalExtent(extent);
        // The maximum is read after the extent is set, because the extent decides how far the list
        // can scroll.
        list->setHorizontalPosition(position < 0 ? list->horizontalScrollBar()->maximum() : position);
        return list;
    }
    // Leaves the rows and the selection as they are, unlike onList(), so a path can use a list
    // that an earlier one emptied.
    ProgramListBox* onListOfTab(int tab) {
        onDayTab(tab);
        return shownList();
    }
    // The booked list with row `row` selected (negative: from the end).
    ProgramListBox* onBooked(int row) {
        showPage(1);
        // The same counting as in onList(): -1 selects nothing, and with two rows -2 gives row 1.
        bookedList()->setCurrentSelection(row < -1 ? bookedList()->count() + row + 1 : row);
        return bookedList();
    }
    QLineEdit* onProgramEdit(const QString& text, int cursor, int selectionLength = 0) {
        showPage(1);
        QLineEdit* edit = booking().programEdit();
        // The text comes first, since setting it drops the selection and puts the caret at the
        // end.
        edit->setText(text);
        if (selectionLength > 0)
            edit->setSelection(cursor, selectionLength);
        else
            edit->setCursorPosition(cursor);
        return edit;
    }
    // Returns a plain QWidget*, so path functions that end in this call need no return type of
    // their own.
    QWidget* onBookingControl(QWidget* widget) {
        showPage(1);
        return widget;
    }

    // The selected row of a list, the chosen tab of a tab strip, the caret of an edit; -1 else.
    static int stateOf(QWidget* widget) {
        // A cast of a null pointer gives null, so with no focused widget this falls through to -1.
        if (auto* tabs = qobject_cast<QTabBar*>(widget))
            return tabs->currentIndex();
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            return edit->cursorPosition();
        if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
            // Asks the selection and not the current index, which a list can have without a
            // selected row.
            const QModelIndexList selected = view->selectionModel()->selectedIndexes();
            return selected.isEmpty() ? -1 : selected.front().row();
        }
        return -1;
    }

    static void press(Qt::Key key) {
        // Finds the target anew for each key, so later keys of a path go to wherever the earlier
        // ones moved the focus. With nothing focused the active window gets the key.
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target != nullptr ? target : QApplication::activeWindow(), key);
    }
};

// Makes a failure readable: the object name, or the class name for a widget that has none.
std::string nameOf(const QWidget* widget) {
    if (widget == nullptr)
        return "(none)";
    return (widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                           : widget->objectName())
        .toStdString();
}

using Fixture = FocusNavigationTest;
// Not -1, which stateOf() gives for a list without a selection and which some paths expect.
constexpr int unchecked = -2;

// One path: the state and focus it starts from, the keys, where the focus ends and the state of
// the control there (its selected row, chosen tab or caret; unchecked when it does not matter).
struct Path {
    // The functions run at different times: `start` before the keys, `focus` and `state` after
    // them. A path can therefore name the list that is shown at its end or count its rows then.
    const char* name;
    std::function<QWidget*(Fixture&)> start;
    std::vector<Qt::Key> keys;
    std::function<QWidget*(Fixture&)> focus;
    std::function<int(Fixture&)> state;
};

int anyState(Fixture&) {
    return unchecked;
}

// One function for each number, so a table can write is<3> where it expects state 3.
template <int N> int is(Fixture&) {
    return N;
}

// Works through the table on one frame. A wrong focus or state is recorded and the next path still
// runs, but a start that can't be set up ends the run.
void runPaths(Fixture& f, const std::vector<Path>& paths) {
    for (const Path& path : paths) {
        SCOPED_TRACE(path.name);
        QWidget* start = path.start(f);
        ASSERT_NE(start, nullptr);
        f.focus(start);
        // focus() can only return from itself when its assertion fails, so the failure is looked
        // up here. Without this the keys would go to the wrong widget.
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        for (const Qt::Key key : path.keys)
            Fixture::press(key);
        // Read before path.focus() runs, so the comparison uses the widget the keys led to.
        QWidget* focused = QApplication::focusWidget();
        QWidget* expected = path.focus(f);
        EXPECT_EQ(focused, expected) << "focus on " << nameOf(focused) << ", expected " << nameOf(expected);
        const int state = path.state(f);
        // The state is read from the widget that really has the focus, so after a wrong focus this
        // check may fail as well.
        if (state != unchecked) {
            EXPECT_EQ(Fixture::stateOf(focused), state) << "on " << nameOf(focused);
        }
    }
}

TEST_F(FocusNavigationTest, PathsOnThePreviewPage) {
    // The paths select rows 2 and 3, move on to row 4 and scroll row 4 to the top, so the list has
    // to be long enough.
    ASSERT_GT(shownList()->count(), 8);
    const auto pageTabs = [](Fixture& f) -> QWidget* { return f.pageTabs(); };
    const auto tree = [](Fixture& f) -> QWidget* { return f.tree(); };
    const auto dayTabs = [](Fixture& f) -> QWidget* { return f.dayTabs(); };
    const auto list = [](Fixture& f) -> QWidget* { return f.shownList(); };
    // Three times the visible width leaves two widths to scroll, so position 20 is at neither end.
    const auto wide = [](Fixture& f) { return f.shownList()->viewport()->width() * 3; };
    // An arrow belongs to the control while it can still do something there, and moves the focus
    // once it can't. Right on a closed group opens it, for instance, so the focus leaves only from
    // an open one. In the day strip Left from tab 3 gives tab 2, but from tab 0 it goes to the
    // tree. In a list, Up from row 3 gives row 2, but from row 0 it goes to the day tabs, which
    // keep tab 3.
    const std::vector<Path> paths{
        // The tree: at its first and last items the focus leaves; inside it the keys are the tree's.
        {"tree, first item, up", [](Fixture& f) { return f.onTree(0, -1, true); }, {Qt::Key_Up}, pageTabs, anyState},
        {"tree, a channel, up", [](Fixture& f) { return f.onTree(0, 1, true); }, {Qt::Key_Up}, tree, anyState},
        {"tree, last group closed, down",
         [](Fixture& f) { return f.onTree(-1, -1, false); },
         {Qt::Key_Down},
         dayTabs,
         is<3>},
        {"tree, last channel of the open last group, down",
         [](Fixture& f) { return f.onTree(-1, -2, true); },
         {Qt::Key_Down},
         dayTabs,
         anyState},
        {"tree, open last group, down",
         [](Fixture& f) { return f.onTree(-1, -1, true); },
         {Qt::Key_Down},
         tree,
         anyState},
        {"tree, last channel of an inner group, down",
         [](Fixture& f) { return f.onTree(0, -2, true); },
         {Qt::Key_Down},
         tree,
         anyState},
        {"tree, closed top-level group, left",
         [](Fixture& f) { return f.onTree(1, -1, false); },
         {Qt::Key_Left},
         pageTabs,
         anyState},
        {"tree, open top-level group, left",
         [](Fixture& f) { return f.onTree(1, -1, true); },
         {Qt::Key_Left},
         tree,
         anyState},
        {"tree, a channel, left", [](Fixture& f) { return f.onTree(0, 0, true); }, {Qt::Key_Left}, tree, anyState},
        {"tree, a channel, right", [](Fixture& f) { return f.onTree(0, 0, true); }, {Qt::Key_Right}, dayTabs, anyState},
        {"tree, open group, right",
         [](Fixture& f) { return f.onTree(1, -1, true); },
         {Qt::Key_Right},
         dayTabs,
         anyState},
        {"tree, closed group, right",
         [](Fixture& f) { return f.onTree(1, -1, false); },
         {Qt::Key_Right},
         tree,
         anyState},
        {"tree, first channel of a group, up",
         [](Fixture& f) { return f.onTree(1, 0, true); },
         {Qt::Key_Up},
         tree,
         anyState},
        // Shift+Tab walks the Tab order backwards: from the page's first control to the page tabs.
        {"tree, shift+tab", [](Fixture& f) { return f.onTree(0, 0, true); }, {Qt::Key_Backtab}, pageTabs, anyState},
        {"tree, tab", [](Fixture& f) { return f.onTree(0, 0, true); }, {Qt::Key_Tab}, dayTabs, anyState},
        // The day tab strip: down enters the shown list, up goes back to the tree.
        {"day tabs, down, list without selection",
         [](Fixture& f) {
             // With no row selected, entering the list takes its first visible row, which is row 4
             // after this scroll and not row 0.
             ProgramListBox* l = f.onList(-1);
             l->setTopIndex(4);
             return f.dayTabs();
         },
         {Qt::Key_Down},
         list,
         is<4>},
        {"day tabs, down, list with a selection",
         [](Fixture& f) {
             // An existing selection is kept: Down enters the list at row 2 and does not move on
             // to row 3.
             f.onList(2);
             return f.dayTabs();
         },
         {Qt::Key_Down},
         list,
         is<2>},
        {"day tabs, up", [](Fixture& f) { return f.onDayTab(3); }, {Qt::Key_Up}, tree, anyState},
        {"day tabs, week tab, left", [](Fixture& f) { return f.onDayTab(0); }, {Qt::Key_Left}, tree, anyState},
        {"day tabs, Wednesday, left", [](Fixture& f) { return f.onDayTab(3); }, {Qt::Key_Left}, dayTabs, is<2>},
        {"day tabs, Sunday, right", [](Fixture& f) { return f.onDayTab(7); }, {Qt::Key_Right}, pageTabs, anyState},
        {"day tabs, Wednesday, right", [](Fixture& f) { return f.onDayTab(3); }, {Qt::Key_Right}, dayTabs, is<4>},
        {"day tabs, tab: the page's last control",
         [](Fixture& f) { return f.onDayTab(3); },
         {Qt::Key_Tab},
         pageTabs,
         anyState},
        {"day tabs, shift+tab", [](Fixture& f) { return f.onDayTab(3); }, {Qt::Key_Backtab}, tree, anyState},
        {"tree, tab, shift+tab",
         [](Fixture& f) { return f.onTree(0, 0, true); },
         {Qt::Key_Tab, Qt::Key_Backtab},
         tree,
         anyState},
        // The programme list.
        {"list, top row, up", [](Fixture& f) { return f.onList(0); }, {Qt::Key_Up}, dayTabs, is<3>},
        {"list, top row, up and down again",
         [](Fixture& f) { return f.onList(0); },
         {Qt::Key_Up, Qt::Key_Down},
         list,
         is<0>},
        {"list, inner row, up", [](Fixture& f) { return f.onList(3); }, {Qt::Key_Up}, list, is<2>},
        {"list, inner row, down", [](Fixture& f) { return f.onList(3); }, {Qt::Key_Down}, list, is<4>},
        {"list, last row, down", [](Fixture& f) { return f.onList(-2); }, {Qt::Key_Down}, dayTabs, anyState},
        {"list, scrolled fully left, left",
         [wide](Fixture& f) { return f.onList(3, wide(f), 0); },
         {Qt::Key_Left},
         dayTabs,
         anyState},
        {"list, scrolled a little, left",
         [wide](Fixture& f) { return f.onList(3, wide(f), 20); },
         {Qt::Key_Left},
         list,
         is<3>},
        {"list, scrolled a little, right",
         [wide](Fixture& f) { return f.onList(3, wide(f), 20); },
         {Qt::Key_Right},
         list,
         is<3>},
        {"list, scrolled fully right, right",
         [wide](Fixture& f) { return f.onList(3, wide(f), -1); },
         {Qt::Key_Right},
         dayTabs,
         anyState},
        {"list, rows fit the width, right", [](Fixture& f) { return f.onList(3); }, {Qt::Key_Right}, dayTabs, anyState},
        {"list, tab", [](Fixture& f) { return f.onList(3); }, {Qt::Key_Tab}, dayTabs, anyState},
        // From the tree to the last row of today's list, as the end-to-end run books.
        {"tree, tab, down, end",
         [](Fixture& f) { return f.onTree(0, 0, true); },
         {Qt::Key_Tab, Qt::Key_Down, Qt::Key_End},
         list,
         [](Fixture& f) { return f.shownList()->count() - 1; }},
        // The page tab strip and the frame itself.
        {"page tabs, down enters the preview page",
         [](Fixture& f) -> QWidget* {
             // Shows the preview page first, since Down from the page tabs enters whichever page
             // is shown.
             f.onTree(0, 0, true);
             return f.pageTabs();
         },
         {Qt::Key_Down},
         tree,
         anyState},
        {"page tabs, up", [](Fixture& f) -> QWidget* { return f.pageTabs(); }, {Qt::Key_Up}, pageTabs, is<0>},
        {"page tabs, tab", [](Fixture& f) -> QWidget* { return f.pageTabs(); }, {Qt::Key_Tab}, pageTabs, is<0>},
        {"page tabs, first tab, left",
         [](Fixture& f) -> QWidget* { return f.pageTabs(); },
         {Qt::Key_Left},
         pageTabs,
         is<0>},
        {"the frame itself, left", [](Fixture& f) -> QWidget* { return &f.frame(); }, {Qt::Key_Left}, pageTabs, is<0>},
        {"the frame itself, down, down",
         [](Fixture& f) -> QWidget* {
             // Two presses are needed from the frame: one to reach the page tabs and one to enter
             // the page.
             f.onTree(0, 0, true);
             return &f.frame();
         },
         {Qt::Key_Down, Qt::Key_Down},
         tree,
         anyState},
        // Last, as it leaves today's list empty.
        {"list, empty, down",
         [](Fixture& f) {
             ProgramListBox* l = f.onList(-1);
             // Nothing fills the list again, so the two paths after this one find it empty too.
             // They must stay behind it, and paths that need rows must stay before it.
             l->resetContent();
             return l;
         },
         {Qt::Key_Down},
         dayTabs,
         anyState},
        {"list, empty, up", [](Fixture& f) { return f.onListOfTab(3); }, {Qt::Key_Up}, dayTabs, anyState},
        {"day tabs, down, empty list", [](Fixture& f) { return f.onDayTab(3); }, {Qt::Key_Down}, list, is<-1>},
    };
    // The table is built in full first, but its functions run only now, one path at a time.
    runPaths(*this, paths);
}

TEST_F(FocusNavigationTest, PathsOnTheBookingPage) {
    // The counts below are what the table builds on: two booked rows, so row 0 has a neighbour,
    // and no rules, so the rule list has nothing to move through and each arrow leaves it at once.
    showPage(1);
    ASSERT_EQ(bookedList()->count(), 2);
    ASSERT_EQ(booking().ruleList()->count(), 0);
    const auto pageTabs = [](Fixture& f) -> QWidget* { return f.pageTabs(); };
    const auto booked = [](Fixture& f) -> QWidget* { return f.bookedList(); };
    const auto ruleList = [](Fixture& f) -> QWidget* { return f.booking().ruleList(); };
    const auto programEdit = [](Fixture& f) -> QWidget* { return f.booking().programEdit(); };
    const auto fromEdit = [](Fixture& f) -> QWidget* { return f.booking().fromEdit(); };
    const auto toEdit = [](Fixture& f) -> QWidget* { return f.booking().toEdit(); };
    const auto combo = [](Fixture& f) -> QWidget* { return f.booking().channelCombo(); };
    // Makes a path function for one button. The button is looked up when the path runs, and
    // `which` is captured by value because the inner function outlives this call.
    const auto button = [](BookingPage::Button which) {
        return [which](Fixture& f) -> QWidget* { return f.booking().button(which); };
    };
    const auto onButton = [](BookingPage::Button which) {
        return [which](Fixture& f) { return f.onBookingControl(f.booking().button(which)); };
    };
    using B = BookingPage::Button;
    // The arrows follow one chain: rule list, programme name, from, to, channel combo box, Add,
    // Delete, Rename, on to Apply, then the booked list and round to the page tabs. In an edit the
    // ends of the selection count like the caret. In the four characters used here, a selection
    // from 1 of length 3 reaches the end, so Right leaves; length 2 stops at 3, so Right stays.
    // Left leaves only when the selection starts at 0.
    const std::vector<Path> paths{
        {"page tabs, down enters the booking page",
         [](Fixture& f) -> QWidget* {
             // The booking page has to be the shown one, or Down would enter the preview page.
             f.showPage(1);
             return f.pageTabs();
         },
         {Qt::Key_Down},
         ruleList,
         is<-1>},
        {"empty rule list, up",
         [](Fixture& f) { return f.onBookingControl(f.booking().ruleList()); },
         {Qt::Key_Up},
         pageTabs,
         is<1>},
        {"empty rule list, down",
         [](Fixture& f) { return f.onBookingControl(f.booking().ruleList()); },
         {Qt::Key_Down},
         programEdit,
         anyState},
        // Edit fields: the caret moves inside, at its ends the focus leaves.
        {"edit, caret at the end, right",
         [](Fixture& f) { return f.onProgramEdit(u"新闻联播"_s, 4); },
         {Qt::Key_Right},
         fromEdit,
         anyState},
        {"edit, caret in the middle, right",
         [](Fixture& f) { return f.onProgramEdit(u"新闻联播"_s, 1); },
         {Qt::Key_Right},
         programEdit,
         is<2>},
        {"edit, empty, right", [](Fixture& f) { return f.onProgramEdit({}, 0); }, {Qt::Key_Right}, fromEdit, anyState},
        {"edit, selection to the end, right",
         [](Fixture& f) { return f.onProgramEdit(u"新闻联播"_s, 1, 3); },
         {Qt::Key_Right},
         fromEdit,
         anyState},
        {"edit, selection inside, right",
         [](Fixture& f) { return f.onProgramEdit(u"新闻联播"_s, 1, 2); },
         {Qt::Key_Right},
         programEdit,
         anyState},
        {"edit, caret at the start, left",
         [](Fixture& f) { return f.onProgramEdit(u"新闻联播"_s, 0); },
         {Qt::Key_Left},
         ruleList,
         anyState},
        {"edit, selection from the start, left",
         [](Fixture& f) { return f.onProgramEdit(u"新闻联播"_s, 0, 2); },
         {Qt::Key_Left},
         ruleList,
         anyState},
        {"edit, caret in the middle, left",
         [](Fixture& f) { return f.onProgramEdit(u"新闻联播"_s, 2); },
         {Qt::Key_Left},
         programEdit,
         is<1>},
        {"edit, caret after the first character, left",
         [](Fixture& f) { return f.onProgramEdit(u"新闻联播"_s, 1); },
         {Qt::Key_Left},
         programEdit,
         is<0>},
        {"edit, selection from the second character, left",
         [](Fixture& f) { return f.onProgramEdit(u"新闻联播"_s, 1, 2); },
         {Qt::Key_Left},
         programEdit,
         anyState},
        {"edit, caret in the middle, up",
         [](Fixture& f) { return f.onProgramEdit(u"新闻联播"_s, 2); },
         {Qt::Key_Up},
         ruleList,
         anyState},
        {"edit, caret in the middle, down",
         [](Fixture& f) { return f.onProgramEdit(u"新闻联播"_s, 2); },
         {Qt::Key_Down},
         fromEdit,
         anyState},
        {"time edit, caret at the end, right",
         [](Fixture& f) {
             f.showPage(1);
             // A time written as HH:mm has five characters, so 5 is the end, from where Right goes
             // on to the next field.
             f.booking().fromEdit()->setCursorPosition(5);
             return f.booking().fromEdit();
         },
         {Qt::Key_Right},
         toEdit,
         anyState},
        // The closed combo box and the buttons pass every arrow on.
        {"combo box, down",
         [](Fixture& f) { return f.onBookingControl(f.booking().channelCombo()); },
         {Qt::Key_Down},
         button(B::Add),
         anyState},
        {"combo box, up",
         [](Fixture& f) { return f.onBookingControl(f.booking().channelCombo()); },
         {Qt::Key_Up},
         toEdit,
         anyState},
        {"button, right", onButton(B::Add), {Qt::Key_Right}, button(B::Delete), anyState},
        {"button, tab", onButton(B::Add), {Qt::Key_Tab}, button(B::Delete), anyState},
        {"button, shift+tab", onButton(B::Add), {Qt::Key_Backtab}, combo, anyState},
        {"edit, shift+tab",
         [](Fixture& f) { return f.onProgramEdit(u"新闻联播"_s, 2); },
         {Qt::Key_Backtab},
         ruleList,
         anyState},
        {"button, left", onButton(B::Add), {Qt::Key_Left}, combo, anyState},
        {"button, up", onButton(B::Rename), {Qt::Key_Up}, button(B::Delete), anyState},
        // The booked list in its container is one control of the page.
        {"booked list, top row, up",
         [](Fixture& f) { return f.onBooked(0); },
         {Qt::Key_Up},
         button(B::Apply),
         anyState},
        {"booked list, last row, down", [](Fixture& f) { return f.onBooked(-2); }, {Qt::Key_Down}, pageTabs, is<1>},
        {"booked list, top row, down", [](Fixture& f) { return f.onBooked(0); }, {Qt::Key_Down}, booked, is<1>},
        {"booked list, tab: the page's last control",
         [](Fixture& f) { return f.onBooked(0); },
         {Qt::Key_Tab},
         pageTabs,
         is<1>},
        {"last button, down, into the booked list without selection",
         [](Fixture& f) {
             // Clears the selection, so entering the list has to choose a row itself; it takes row
             // 0.
             f.onBooked(-1);
             return f.booking().button(B::Apply);
         },
         {Qt::Key_Down},
         booked,
         is<0>},
        // Hidden and disabled controls are passed over.
        {"button, right, past a disabled one",
         [](Fixture& f) {
             f.showPage(1);
             // Delete stays disabled after this path, as the frame is shared.
             f.booking().button(B::Delete)->setEnabled(false);
             return f.booking().button(B::Add);
         },
         {Qt::Key_Right},
         button(B::Rename),
         anyState},
        {"button, left, past a hidden one",
         [](Fixture& f) {
             f.showPage(1);
             // Enabled again, so that being hidden is the only reason to pass it over. It stays
             // hidden afterwards, so paths that expect to land on Delete must come before this
             // one.
             f.booking().button(B::Delete)->setEnabled(true);
             f.booking().button(B::Delete)->hide();
             return f.booking().button(B::Rename);
         },
         {Qt::Key_Left},
         button(B::Add),
         anyState},
    };
    runPaths(*this, paths);
}

TEST_F(FocusNavigationTest, AnOpenComboBoxListKeepsItsArrows) {
    showPage(1);
    QComboBox* combo = booking().channelCombo();
    // With more than two items, Down from item 0 has somewhere to go and does not stop at the end
    // of the list.
    ASSERT_GT(combo->count(), 2);
    combo->setCurrentIndex(0);
    focus(combo);
    combo->showPopup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return combo->view()->isVisible(); }, 2000));
    // While the list is open the keys go to its view, so the press is sent there and not to the
    // combo box.
    QTest::keyClick(combo->view(), Qt::Key_Down);
    EXPECT_TRUE(combo->view()->isVisible());
    EXPECT_EQ(combo->view()->currentIndex().row(), 1);
    // Should the key reach the combo box itself meanwhile, it stays there too.
    EXPECT_FALSE(FocusNavigator(frame()).navigate(combo, Qt::Key_Down));
    // Asks the frame and not the application, because the open list is a window of its own and can
    // hold the application's focus.
    EXPECT_EQ(frame().focusWidget(), combo);
    combo->hidePopup();
}

TEST_F(FocusNavigationTest, LeftAndRightScrollAListBetweenItsEndsAndKeepTheDay) {
    // Position 40 lies well inside a range of two visible widths, so neither direction is at its
    // end and no press should move the focus.
    ProgramListBox* list = onList(3, shownList()->viewport()->width() * 3, 40);
    focus(list);
    QTest::keyClick(list, Qt::Key_Left);
    EXPECT_LT(list->horizontalPosition(), 40);
    QTest::keyClick(list, Qt::Key_Right);
    QTest::keyClick(list, Qt::Key_Right);
    // One step left and two steps right end beyond 40, so each direction has really scrolled.
    EXPECT_GT(list->horizontalPosition(), 40);
    // Left and Right also change the tab in the day strip, so the day is checked to show that the
    // keys stayed in the list.
    EXPECT_EQ(dayTabs()->currentIndex(), 3);
    EXPECT_EQ(QApplication::focusWidget(), list);
}

TEST_F(FocusNavigationTest, TabDownEndSpaceBooksTheLastProgrammeOfToday) {
    ProgramListBox* list = onList(-1);
    const int last = list->count() - 1;
    // SetUp has booked two of today's programmes. The last row must not be one of them, since
    // Space toggles and would cancel it.
    ASSERT_FALSE(list->entryAt(last)->booked);
    focus(tree());
    // Tab goes from the tree to the day tabs, Down enters the list, End selects the last row and
    // Space toggles its booking.
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Down, Qt::Key_End, Qt::Key_Space})
        press(key);
    settle();
    EXPECT_TRUE(list->entryAt(last)->booked);
    // Clears the selection so that the second run starts from the same state as the first.
    list->setCurrentSelection(-1);
    focus(tree());
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Down, Qt::Key_End, Qt::Key_Space})
        press(key);
    settle();
    EXPECT_EQ(list->currentSelection(), last);
    EXPECT_FALSE(list->entryAt(last)->booked) << "the same keys cancel it";
}

// Counts the key presses (other than Ctrl itself) that reach one widget.
class KeyCounter final : public QObject {
public:
    int presses = 0;
    // Sees each event before the widget does, and by returning false lets it go on, so counting
    // changes nothing.
    bool eventFilter(QObject*, QEvent* event) override {
        // A simulated Ctrl+C sends a press of Ctrl first and then one of C; only the second is of
        // interest.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() != Qt::Key_Control)
            ++presses;
        return false;
    }
};

TEST_F(FocusNavigationTest, CommandlessAcceleratorsAreTakenExceptInTheEditFields) {
    // `reaches` tells whether the press of the letter is expected at the widget. When it is false,
    // something has to take the key before the widget sees it.
    struct Case {
        const char* name;
        std::function<QWidget*(Fixture&)> widget;
        Qt::Key key;
        bool reaches;
    };
    // What decides is the kind of widget and not the letter: Ctrl+N is held back at the day tabs
    // but arrives in an edit, though an edit has no use for it.
    const std::vector<Case> cases{
        {"list, Ctrl+C", [](Fixture& f) -> QWidget* { return f.onList(3); }, Qt::Key_C, false},
        {"tree, Ctrl+V", [](Fixture& f) -> QWidget* { return f.onTree(0, 0, true); }, Qt::Key_V, false},
        {"day tabs, Ctrl+N", [](Fixture& f) -> QWidget* { return f.onDayTab(3); }, Qt::Key_N, false},
        {"booked list, Ctrl+O", [](Fixture& f) -> QWidget* { return f.onBooked(0); }, Qt::Key_O, false},
        {"button, Ctrl+Z", [](Fixture& f) { return f.onBookingControl(f.booking().button(BookingPage::Button::Add)); },
         Qt::Key_Z, false},
        {"edit, Ctrl+X", [](Fixture& f) -> QWidget* { return f.onProgramEdit(u"新闻"_s, 0, 2); }, Qt::Key_X, true},
        {"edit, Ctrl+V", [](Fixture& f) -> QWidget* { return f.onProgramEdit({}, 0); }, Qt::Key_V, true},
        {"edit, Ctrl+Z", [](Fixture& f) -> QWidget* { return f.onProgramEdit({}, 0); }, Qt::Key_Z, true},
        {"time edit, Ctrl+C", [](Fixture& f) { return f.onBookingControl(f.booking().toEdit()); }, Qt::Key_C, true},
        {"edit, Ctrl+N", [](Fixture& f) -> QWidget* { return f.onProgramEdit({}, 0); }, Qt::Key_N, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* widget = c.widget(*this);
        focus(widget);
        // A new counter for each case, so the expected number is plainly 0 or 1.
        KeyCounter counter;
        widget->installEventFilter(&counter);
        QTest::keyClick(widget, c.key, Qt::ControlModifier);
        widget->removeEventFilter(&counter);
        EXPECT_EQ(counter.presses, c.reaches ? 1 : 0);
    }
    // Checked once for all the cases: none of the keys may have brought up the question on leaving
    // the program.
    EXPECT_EQ(dialogs.exitRuns, 0);
}

TEST_F(FocusNavigationTest, AProgrammeNameCutFromOneFieldIsPastedIntoAnother) {
    // Selects all four characters, so the cut leaves the field empty and the paste has to bring
    // the whole name back.
    QLineEdit* edit = onProgramEdit(u"新闻联播"_s, 0, 4);
    focus(edit);
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_TRUE(edit->text().isEmpty());
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), u"新闻联播"_s);
    // Undo takes back only the last step, the paste, so the field is empty again as it was after
    // the cut.
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(edit->text().isEmpty());
}

TEST_F(FocusNavigationTest, KeysOfOtherWindowsAreLeftAlone) {
    // A window of its own, outside the frame. Its edit must behave as any line edit does: Left
    // takes the caret from 4 to 3, and Ctrl+C fills the clipboard.
    QLineEdit other;
    other.setText(u"新闻联播"_s);
    ASSERT_TRUE(qarlin::test::showActive(other));
    other.setCursorPosition(4);
    QTest::keyClick(&other, Qt::Key_Left);
    EXPECT_EQ(other.cursorPosition(), 3);
    other.selectAll();
    QTest::keyClick(&other, Qt::Key_C, Qt::ControlModifier);
    // Read from the application's clipboard, which shows that the key was carried out and not only
    // let through.
    EXPECT_EQ(QApplication::clipboard()->text(), u"新闻联播"_s);
}

} // namespace
