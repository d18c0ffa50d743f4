/*
 * Checks what a screen reader gets from the program through Qt's QAccessible interfaces: roles,
 * names, label relations, item states and press actions, and the events raised when these change.
 * Questions about the present state go straight to the interface tree and need no bridge.
 * Questions about events go through EventRecorder, which takes over QAccessible's global update
 * handler while it lives; without an active bridge the test ends through withoutBridge. The event
 * tests put focus and selection in a known place, clear the record, act, and then count what
 * arrived. Tests of the whole window call buildStarted first, because they read lists and pages
 * that it sets up.
 */
#include "FrameFixture.h"

#include "gui/app/CommandBar.h"
#include "gui/app/Commands.h"
#include "gui/app/ExitDialog.h"
#include "gui/booking/BookingPage.h"
#include "gui/booking/TimeEdit.h"
#include "gui/controls/CheckListBoxEx.h"
#include "gui/controls/DayTabControl.h"
#include "gui/controls/PageTabControl.h"
#include "gui/controls/TintedTreeView.h"
#include "gui/grid/ProgrammeGridView.h"
#include "gui/grid/ProgrammeGridWindow.h"
#include "gui/help/AboutDialog.h"
#include "gui/help/HelpDialog.h"
#include "gui/onnow/OnNowList.h"
#include "gui/onnow/OnNowModel.h"
#include "gui/onnow/OnNowWindow.h"
#include "gui/preview/PreviewPage.h"
#include "gui/preview/ProgramListBox.h"
#include "gui/probe/WidgetProbe.h"
#include "gui/update/WaitDialog.h"

#include "core/booking/BookedList.h"
#include "core/schedule/WeekModel.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using namespace qarlin;
using namespace qarlin::gui;
using namespace qarlin::gui::test;

namespace {

// ---- what reaches the bridge ---------------------------------------------------------------

struct RecordedEvent {
    QAccessible::Event type;
    QObject* object;
    int child;
    // Filled for StateChanged events alone; for other types it stays a default state with no flag
    // set.
    QAccessible::State changed;
};

// The update handler is a plain function pointer and can carry no object, so the recorder in use
// is reached through this global. It points into a living EventRecorder or is null, which allows
// one recorder at a time.
std::vector<RecordedEvent>* recordedEvents = nullptr;

// Stands in for the bridge's handler. It copies what the tests compare, because the event object
// belongs to the caller and need not outlive the call.
void recordEvent(QAccessibleEvent* event) {
    if (recordedEvents == nullptr)
        return;
    QAccessible::State changed;
    // Only a StateChanged event is a QAccessibleStateChangeEvent, so the type has to be checked
    // before the downcast.
    if (event->type() == QAccessible::StateChanged)
        changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
    recordedEvents->push_back({event->type(), event->object(), event->child(), changed});
}

// Records every event raised to an active accessibility bridge instead of sending it. Only a
// platform with a bridge has one (xcb, not offscreen: there QAccessible drops every event), so the
// tests of events skip without one; ctest runs them again under Xvfb (gui_a11y_events).
class EventRecorder final {
public:
    EventRecorder() {
        // Set before the handler is installed, so that the first event already has a place to go.
        recordedEvents = &m_events;
        // The handler in place until now is kept, since the destructor has to put it back for the
        // tests that follow.
        m_previous = QAccessible::installUpdateHandler(recordEvent);
        // A bridge turns itself on from the event loop once the session's accessibility bus is
        // found (or QT_LINUX_ACCESSIBILITY_ALWAYS_ON is set).
        m_active = QGuiApplication::platformName() != u"offscreen"_s &&
                   QTest::qWaitFor([] { return QAccessible::isActive(); }, 30000);
    }
    ~EventRecorder() {
        // The old handler returns first and the pointer is cleared after it, so recordEvent is not
        // left installed with a pointer to a dead vector.
        QAccessible::installUpdateHandler(m_previous);
        recordedEvents = nullptr;
    }
    // recordedEvents points at this object's own vector, and a copy would restore the handler a
    // second time.
    EventRecorder(const EventRecorder&) = delete;
    EventRecorder& operator=(const EventRecorder&) = delete;

    // Counts the events that match in type, object and child. The child is the item's number
    // within the object, such as a list's row, so the same event on another row does not count.
    int count(QAccessible::Event type, const QObject* object, int child) const {
        int n = 0;
        for (const RecordedEvent& e : m_events)
            if (e.type == type && e.object == object && e.child == child)
                ++n;
        return n;
    }
    // Gives the first recorded state change of that child, or nullopt if there was none. Call
    // clear() before the action of interest, or an older change is returned. The flags say which
    // states changed, not their new values.
    std::optional<QAccessible::State> stateChange(const QObject* object, int child) const {
        for (const RecordedEvent& e : m_events)
            if (e.type == QAccessible::StateChanged && e.object == object && e.child == child)
                return e.changed;
        return std::nullopt;
    }
    void clear() { m_events.clear(); }
    // Must be asked before events are counted: without a bridge nothing is recorded, and an
    // expected count of 0 would pass for the wrong reason.
    bool active() const { return m_active; }

private:
    std::vector<RecordedEvent> m_events;
    QAccessible::UpdateHandler m_previous = nullptr;
    bool m_active = false;
};

// A test of events without a bridge skips; where the run asks for one (QARLIN_A11Y_BRIDGE_REQUIRED,
// set by gui_a11y_events in its accessibility session) it fails: there a bridge must come up.
void withoutBridge() {
    // The variable counts as soon as it is set, whatever its value. Both branches only end this
    // function, so callers write "return withoutBridge();" to leave the test body as well.
    if (qEnvironmentVariableIsSet("QARLIN_A11Y_BRIDGE_REQUIRED"))
        ADD_FAILURE() << "no accessibility bridge came up";
    else
        GTEST_SKIP() << "no accessibility bridge on this platform";
}

QAccessibleInterface* accessible(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

QString nameOf(QAccessibleInterface* iface) {
    // A missing interface gives a visible placeholder, so a comparison fails with a readable text
    // instead of a crash on null.
    return iface != nullptr ? iface->text(QAccessible::Name) : u"<no interface>"_s;
}

QStringList childNames(QAccessibleInterface* iface) {
    QStringList names;
    // The null check sits in the loop condition, so a missing interface gives an empty list.
    for (int i = 0; iface != nullptr && i < iface->childCount(); ++i)
        names.append(nameOf(iface->child(i)));
    return names;
}

// Every object reached from `iface` through the children, as a screen reader walks the tree.
void collectReachable(QAccessibleInterface* iface, QSet<const QObject*>& reached, int depth = 0) {
    // The depth limit ends the recursion even if some child led back to one of its parents. The
    // root is depth 0, so levels 0 to 40 are visited.
    if (iface == nullptr || depth > 40)
        return;
    // An interface without a QObject of its own is not recorded, but its children are still
    // walked.
    if (iface->object() != nullptr)
        reached.insert(iface->object());
    for (int i = 0; i < iface->childCount(); ++i)
        collectReachable(iface->child(i), reached, depth + 1);
}

// The names of the labels that label `iface` (its label relations).
QStringList labelNames(QAccessibleInterface* iface) {
    QStringList names;
    // Each relation is a pair of the other interface and the relation's kind; the names come from
    // the first half.
    for (const auto& [label, relation] : iface->relations(QAccessible::Label))
        names.append(nameOf(label));
    return names;
}

// ---- the programme list's rows --------------------------------------------------------------

struct RowCase {
    const char* what;
    EntryPtr entry; // null: a separator
    QString text;
};

// Each row's text is checked three ways: as the accessible name of the list's child, and as the
// model's display and accessible text. A change that reaches only one of them fails here.
TEST(ProgramListAccessibility, RowsReadAsChannelTimeTitleAndBookingState) {
    qarlin::test::ManualClock clock{"Asia/Shanghai", u"2011-04-13 12:00"_s};
    const std::int64_t now = clock.nowSecs();
    // The last two numbers given to makeEntry are the booking and the rule mark: 1 and 0 read as
    // 已预订, 1 and 1 as 规则预订, and 0 and 1 add nothing. The time comes from the entry's text and not
    // from its start: the plain row starts at now - 3600, which is 11:00, and still reads 06:00.
    const RowCase cases[] = {
        {"plain row", makeEntry(u"06:00"_s, u"朝闻天下"_s, {}, now - 3600), u"06:00 朝闻天下"_s},
        {"booked, to come", makeEntry(u"19:00"_s, u"新闻联播"_s, {}, now + 3600, 1), u"19:00 新闻联播 已预订"_s},
        {"booked, started", makeEntry(u"11:30"_s, u"新闻30分"_s, {}, now - 1800, 1), u"11:30 新闻30分 已预订"_s},
        {"booked by a rule", makeEntry(u"20:00"_s, u"天气预报"_s, {}, now + 7200, 1, 1), u"20:00 天气预报 规则预订"_s},
        {"rule mark without booking", makeEntry(u"21:00"_s, u"焦点访谈"_s, {}, now + 9000, 0, 1), u"21:00 焦点访谈"_s},
        {"separator", nullptr, QString()},
        {"header without time", makeEntry({}, u"星期四"_s), u"星期四"_s},
        {"longer time text", makeEntry(u"23:30-24:00"_s, u"晚间新闻"_s), u"23:30-24:00 晚间新闻"_s},
        {"booked-list row, channel first", makeEntry(u"19:00"_s, u"新闻联播"_s, u"CCTV-1"_s, now + 3600, 1),
         u"CCTV-1 19:00 新闻联播 已预订"_s},
    };
    ProgramListBox list(clock, ScreenScale(96, 96));
    for (const RowCase& c : cases)
        list.addEntry(c.entry);

    QAccessibleInterface* iface = accessible(&list);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::List);
    // Fatal on a mismatch, because the loop below pairs row and case by number. A separator counts
    // as a child too, with an empty name.
    ASSERT_EQ(iface->childCount(), static_cast<int>(std::size(cases)));
    for (int row = 0; row < list.count(); ++row) {
        const RowCase& c = cases[row];
        SCOPED_TRACE(c.what);
        QAccessibleInterface* cell = iface->child(row);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->role(), QAccessible::ListItem);
        EXPECT_EQ(cell->text(QAccessible::Name), c.text);
        const QModelIndex index = list.model()->index(row, 0);
        EXPECT_EQ(index.data(Qt::DisplayRole).toString(), c.text);
        EXPECT_EQ(index.data(Qt::AccessibleTextRole).toString(), c.text);
    }
}

TEST(ProgramListAccessibility, TypingFindsNoRowByItsText) {
    qarlin::test::ManualClock clock{"Asia/Shanghai", u"2011-04-13 12:00"_s};
    ProgramListBox list(clock, ScreenScale(96, 96));
    list.addEntry(makeEntry(u"06:00"_s, u"a"_s));
    list.addEntry(makeEntry(u"19:00"_s, u"b"_s));
    list.setCurrentSelection(0);
    // Row 1's text begins with 19, so a type-ahead search over the display text would move the
    // selection there. Row 0 must stay selected.
    QTest::keyClicks(&list, u"19"_s);
    EXPECT_EQ(list.currentSelection(), 0) << "the row texts are no type-ahead index";
}

// ---- the rule check list --------------------------------------------------------------------

TEST(CheckListAccessibility, RulesAreCheckableItemsAndEveryChangeIsRaised) {
    CheckListBoxEx list(ScreenScale(96, 96));
    list.addString(u"早间新闻"_s);
    list.addString(u"体育"_s);
    // Makes the two rows differ, so the loop below sees one ticked and one clear rule. Row 0 is
    // left as addString made it, which is ticked; the later setCheck(0, 0) relies on that to be a
    // real change.
    list.setCheck(1, 0);
    QAccessibleInterface* iface = accessible(&list);
    ASSERT_EQ(iface->childCount(), 2);
    // Asks the interface again on each call, so the same lambda shows the state before and after a
    // change.
    const auto checked = [&](int row) { return iface->child(row)->state().checked != 0; };
    for (int row = 0; row < 2; ++row) {
        EXPECT_TRUE(iface->child(row)->state().checkable) << row;
        EXPECT_EQ(checked(row), list.check(row) == 1) << row;
    }
    EXPECT_EQ(nameOf(iface->child(1)), u"体育"_s);

    // Created only here, so the checks above also run where there is no bridge.
    EventRecorder events;
    if (!events.active())
        return withoutBridge();
    // Space acts on the current row, so row 1 has to be current before the key is sent.
    list.setCurrentRow(1);
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_TRUE(checked(1)) << "Space ticked the rule";
    const auto toggled = events.stateChange(&list, 1);
    ASSERT_TRUE(toggled.has_value()) << "a toggle raises a state change of its row";
    // This flag means that the checked state changed; that the rule is now ticked was shown by
    // checked(1) above.
    EXPECT_TRUE(toggled->checked);

    events.clear();
    list.setCheck(0, 0);
    EXPECT_FALSE(checked(0));
    EXPECT_TRUE(events.stateChange(&list, 0).has_value()) << "a change by the program is raised too";
    events.clear();
    // Row 0 is clear already, so this call sets the value it has. Raising an event here would make
    // a screen reader repeat itself.
    list.setCheck(0, 0);
    EXPECT_FALSE(events.stateChange(&list, 0).has_value()) << "no change, no event";

    // A row inserted before keeps the states in step with the rows.
    list.insertString(0, u"新"_s);
    // Before the insertion row 0 was clear and row 1 ticked. The new row arrives ticked at 0 and
    // pushes them to 1 and 2, so the expected states are ticked, clear, ticked. States left at
    // their old numbers would show up as a wrong row 1 or 2.
    EXPECT_TRUE(checked(0));
    EXPECT_FALSE(checked(1));
    EXPECT_TRUE(checked(2));
}

// ---- the whole program ----------------------------------------------------------------------

class FrameAccessibility : public FrameFixture {
protected:
    void buildStarted() {
        installWeek();
        build();
        // The window must be active, not just visible: the tests further down wait for hasFocus(),
        // which needs an active window.
        ASSERT_TRUE(qarlin::test::showActive(frame()));
        startAndSettle();
    }

    // The tab is worked out from the test clock on each call. Tab 0 is the whole week and 1 to 7
    // are Monday to Sunday, so on a Wednesday this is list 3.
    ProgramListBox& todaysList() { return *frame().previewPage().programList(WeekModel(clock).todayTab()); }
};

struct ControlCase {
    const char* what;
    // Looked up when the case is checked, after the window has been built and both pages have been
    // shown.
    std::function<QWidget*(MainFrame&)> widget;
    QAccessible::Role role;
    QString name;           // the accessible name
    // An empty list here, or in children, means that the case does not check it, not that there
    // are none.
    QStringList labels{};   // the labels labelling it (relations)
    QStringList children{}; // the first children's names, where they are fixed
    bool toolTip = false;   // the tool tip says the name too
};

// Runs one table over the window's controls. Each control must be reachable by walking the tree
// from the frame, and must have the expected role and name; labels, children and tool tip are
// compared where the case gives them.
TEST_F(FrameAccessibility, EveryControlHasItsRoleAndName) {
    buildStarted();
    const auto bookingButton = [](BookingPage::Button which) {
        // The inner lambda copies which, because it is called long after the outer one has
        // returned.
        return [which](MainFrame& f) -> QWidget* { return f.bookingPage().button(which); };
    };
    const auto commandButton = [](Command command) {
        return [command](MainFrame& f) -> QWidget* { return f.commandBar().button(command); };
    };
    // A vector rather than an array, because the command bar's buttons are appended below from
    // commandBarButtons.
    std::vector<ControlCase> cases = {
        {"frame", [](MainFrame& f) -> QWidget* { return &f; }, QAccessible::Window, u"卡林"_s},
        // A tab strip reads as its current tab, then its tabs (and Qt's scroll buttons).
        {"page tabs",
         [](MainFrame& f) -> QWidget* { return &f.pageTabs(); },
         QAccessible::PageTabList,
         u"节目预告"_s,
         {},
         {u"节目预告"_s, u"节目预订"_s}},
        {"preview page", [](MainFrame& f) -> QWidget* { return &f.previewPage(); }, QAccessible::Client, u"节目预告"_s},
        {"channel tree", [](MainFrame& f) -> QWidget* { return f.previewPage().channelTree(); }, QAccessible::Tree,
         u"频道"_s},
        {"day tabs",
         [](MainFrame& f) -> QWidget* { return f.previewPage().dayTabs(); },
         QAccessible::PageTabList,
         u"三"_s,
         {},
         {u"周"_s, u"一"_s, u"二"_s, u"三"_s, u"四"_s, u"五"_s, u"六"_s, u"日"_s}},
        {"week list", [](MainFrame& f) -> QWidget* { return f.previewPage().programList(0); }, QAccessible::List,
         u"周"_s},
        {"Wednesday's list", [](MainFrame& f) -> QWidget* { return f.previewPage().programList(3); }, QAccessible::List,
         u"三"_s},
        {"booking page", [](MainFrame& f) -> QWidget* { return &f.bookingPage(); }, QAccessible::Client, u"节目预订"_s},
        {"rule list", [](MainFrame& f) -> QWidget* { return f.bookingPage().ruleList(); }, QAccessible::List,
         u"预订列表"_s},
        {"programme field",
         [](MainFrame& f) -> QWidget* { return f.bookingPage().programEdit(); },
         QAccessible::EditableText,
         u"节目名称:"_s,
         {u"节目名称:"_s}},
        {"from field",
         [](MainFrame& f) -> QWidget* { return f.bookingPage().fromEdit(); },
         QAccessible::EditableText,
         u"从"_s,
         {u"从"_s}},
        {"to field",
         [](MainFrame& f) -> QWidget* { return f.bookingPage().toEdit(); },
         QAccessible::EditableText,
         u"至"_s,
         {u"至"_s}},
        // On Linux Qt names a combo by its current text and leaves the label to the relation.
        {"channel combo",
         [](MainFrame& f) -> QWidget* { return f.bookingPage().channelCombo(); },
         QAccessible::ComboBox,
         u"[指定频道]"_s,
         {u"频道:"_s}},
        {"add button", bookingButton(BookingPage::Button::Add), QAccessible::Button, u"添加"_s},
        {"delete button", bookingButton(BookingPage::Button::Delete), QAccessible::Button, u"删除"_s},
        {"rename button", bookingButton(BookingPage::Button::Rename), QAccessible::Button, u"改名"_s},
        {"apply button", bookingButton(BookingPage::Button::Apply), QAccessible::Button, u"应用"_s},
        {"booking count", [](MainFrame& f) -> QWidget* { return f.bookingPage().countLabel(); },
         QAccessible::StaticText, BookedList::countText(0)},
        {"booked list", [](MainFrame& f) -> QWidget* { return f.bookingPage().bookedListBox(); }, QAccessible::List,
         u"全部预订节目:"_s},
        {"menu button", [](MainFrame& f) -> QWidget* { return f.commandBar().menuButton(); }, QAccessible::ButtonMenu,
         QString::fromUtf16(menuButtonText)},
    };
    // The expected name comes from commandText, so a button added to commandBarButtons is covered
    // without a new case. The final true asks for the same text in the tool tip.
    for (Command command : commandBarButtons)
        cases.push_back(
            {"command button", commandButton(command), QAccessible::Button, commandText(command), {}, {}, true});

    // Both pages are shown once, so that every control has been laid out and can be walked to.
    frame().pageTabs().setCurrentIndex(1);
    // Goes back to the first page, because the page tabs' case expects the strip to read as 节目预告,
    // its current tab.
    frame().pageTabs().setCurrentIndex(0);
    QSet<const QObject*> reachable;
    // One walk serves all the cases: the set holds the objects found, and each case only looks its
    // widget up.
    collectReachable(accessible(&frame()), reachable);

    for (const ControlCase& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " " + c.name.toStdString());
        QWidget* widget = c.widget(frame());
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(reachable.contains(widget)) << "reached from the window through the children";
        QAccessibleInterface* iface = accessible(widget);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), c.role);
        EXPECT_EQ(nameOf(iface), c.name);
        if (!c.labels.isEmpty()) {
            EXPECT_EQ(labelNames(iface), c.labels);
        }
        if (!c.children.isEmpty()) {
            // Compares just as many children as the case names, since a tab strip may have scroll
            // buttons after its tabs.
            EXPECT_EQ(childNames(iface).mid(0, c.children.size()), c.children);
        }
        if (c.toolTip) {
            EXPECT_EQ(widget->toolTip(), c.name);
        }
    }
}

// Follows one booking through two lists: the day's row gains its mark at once, and the booking
// page then shows the same programme with its channel in front.
TEST_F(FrameAccessibility, ALoadedListReadsAsItsRowsAndABookingChangesItsRowText) {
    buildStarted();
    PreviewPage& page = frame().previewPage();
    QAccessibleInterface* tree = accessible(page.channelTree());
    const QStringList treeNames = childNames(tree);
    EXPECT_TRUE(treeNames.contains(page.currentChannel()->displayName)) << "the expanded group shows its channels";

    ProgramListBox& list = todaysList();
    ASSERT_GT(list.count(), 0);
    QAccessibleInterface* iface = accessible(&list);
    ASSERT_EQ(iface->childCount(), list.count());
    for (int row = 0; row < list.count(); ++row) {
        const ProgramEntry* entry = list.entryAt(row);
        const QString name = nameOf(iface->child(row));
        ASSERT_NE(entry, nullptr) << "a day's list has no separators";
        // An entry without a time text must begin with its title, as no time stands before it.
        EXPECT_TRUE(name.startsWith(entry->timeText.isEmpty() ? entry->title : entry->timeText)) << row;
        EXPECT_TRUE(name.contains(entry->title)) << row;
    }

    const int row = selectFutureRow();
    ASSERT_GE(row, 0);
    // The row must start without the mark, or the check after book() would prove nothing.
    EXPECT_FALSE(nameOf(iface->child(row)).endsWith(u"已预订"_s));
    page.book();
    EXPECT_TRUE(nameOf(iface->child(row)).endsWith(u" 已预订"_s)) << nameOf(iface->child(row)).toStdString();

    // The booked list: the same row, channel first.
    frame().runCommand(Command::Save);
    frame().pageTabs().setCurrentIndex(1);
    settle();
    ProgramListBox& booked = *frame().bookingPage().bookedListBox();
    ASSERT_GE(booked.count(), 1);
    const QString first = nameOf(accessible(&booked)->child(0));
    EXPECT_TRUE(first.startsWith(booked.entryAt(0)->channelLabel + u' ')) << first.toStdString();
    // With an empty label the check above would shrink to a leading space, so the label itself is
    // checked as well.
    EXPECT_FALSE(booked.entryAt(0)->channelLabel.isEmpty());
    EXPECT_TRUE(first.endsWith(u"已预订"_s)) << first.toStdString();
}

// A screen reader chooses a day as a tap does: the tab's press action.
TEST_F(FrameAccessibility, DayTabsReadTheirSelectionAndPressAsATap) {
    buildStarted();
    PreviewPage& page = frame().previewPage();
    QAccessibleInterface* strip = accessible(page.dayTabs());
    const int today = WeekModel(clock).todayTab();
    // Picks a weekday that is not today and not the week tab 0: with today at 3 it gives 1, and
    // with today at 1 it gives 2. The press below therefore has to change the tab.
    const int other = today == 1 ? 2 : 1;
    EXPECT_TRUE(strip->child(today)->state().selected);
    QAccessibleInterface* tab = strip->child(other);
    ASSERT_NE(tab, nullptr);
    EXPECT_FALSE(tab->state().selected);
    ASSERT_NE(tab->actionInterface(), nullptr);
    // Child and parent must agree in both directions, so that a screen reader can find its way
    // from a tab back to the strip and to its position there.
    EXPECT_EQ(strip->indexOfChild(tab), other);
    EXPECT_EQ(tab->parent(), strip);

    tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    settle();
    EXPECT_EQ(page.selectedTab(), other);
    // The interface taken before the press is asked again, so its state must follow the tab strip
    // and not be a snapshot.
    EXPECT_TRUE(tab->state().selected);
    EXPECT_FALSE(strip->child(today)->state().selected);
    EXPECT_TRUE(page.programList(other)->isVisible()) << "the day's list shows, filled";
    EXPECT_GT(page.programList(other)->count(), 0);
    EXPECT_EQ(nameOf(strip), page.dayTabs()->tabText(other)) << "the strip reads as its current tab";
}

// A booking, the current programme and the next booking, as a screen reader hears of them: Qt
// announces a list's new current row and every selection change; the list announces a row whose
// booking changed, and a command choosing the row the cursor is on already.
TEST_F(FrameAccessibility, OnNowRowsThatMoveOnOrAreBookedAreAnnounced) {
    buildStarted();
    EventRecorder events;
    if (!events.active())
        return withoutBridge();
    frame().runCommand(Command::OnNow);
    OnNowWindow& window = *frame().onNowWindow();
    OnNowList& list = *window.list();
    // The Focus event is expected of a focused list, so the test waits until the focus has really
    // arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.hasFocus(); }));
    // A known start: Key_Down then lands on row 1, the child number counted below.
    list.setCurrentIndex(window.model().index(0));

    events.clear();
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(events.count(QAccessible::Focus, &list, 1), 1) << "the focused list's new row";

    // Row 0's programme ends: that row reads anew, the others only count down.
    const EntryPtr next = window.model().rowAt(0)->next;
    // The pointer is copied before the clock moves, because followClock may give the row a new
    // current and next programme.
    ASSERT_NE(next, nullptr);
    events.clear();
    // The start is in seconds and the clock takes milliseconds, hence the factor of 1000. This is
    // the very instant at which the next programme takes over.
    clock.setNowMs(next->start * 1000);
    // Called directly, so the test does not wait for the window to notice the new time by itself.
    window.followClock();
    EXPECT_EQ(events.count(QAccessible::NameChanged, &list, 0), 1);
    EXPECT_EQ(events.count(QAccessible::NameChanged, &list, 2), 0);

    events.clear();
    // Row 1 is still current from the Key_Down above, so Space books that row.
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_EQ(events.count(QAccessible::NameChanged, &list, 1), 1) << "booked: the row's text changed";
    EXPECT_EQ(events.count(QAccessible::NameChanged, &list, 2), 0);
}

TEST_F(FrameAccessibility, BookingsAndTheProgramsOwnMovesAreAnnounced) {
    buildStarted();
    EventRecorder events;
    if (!events.active())
        return withoutBridge();
    PreviewPage& page = frame().previewPage();
    ProgramListBox& list = todaysList();
    list.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.hasFocus(); }));
    // Starts at row 0 so that the command has to move; the check for a current row above 0
    // confirms that it did.
    list.setCurrentSelection(0);

    events.clear();
    frame().runCommand(Command::CurrentProgramme);
    const int current = list.currentSelection();
    ASSERT_GT(current, 0);
    EXPECT_EQ(events.count(QAccessible::Focus, &list, current), 1) << "the focused list's new row";
    EXPECT_EQ(events.count(QAccessible::SelectionAdd, &list, current), 1);

    events.clear();
    // The list is on that row already, so the selection does not change and Qt has nothing to
    // announce. The one Focus event expected here comes from the list itself.
    frame().runCommand(Command::CurrentProgramme);
    EXPECT_EQ(list.currentSelection(), current);
    EXPECT_EQ(events.count(QAccessible::Focus, &list, current), 1) << "the row chosen again";

    // A list without the focus: a move is still announced (by Qt), choosing the same row again is
    // not (the screen reader is elsewhere).
    page.channelTree()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.channelTree()->hasFocus(); }));
    events.clear();
    // Steps one row off on purpose. The next command is then a real move back to the current
    // programme, and the one after it, with the record cleared between them, is the repeated
    // choice.
    list.setCurrentSelection(current + 1);
    EXPECT_EQ(events.count(QAccessible::SelectionAdd, &list, current + 1), 1);
    frame().runCommand(Command::CurrentProgramme);
    ASSERT_EQ(list.currentSelection(), current);
    events.clear();
    frame().runCommand(Command::CurrentProgramme);
    EXPECT_EQ(events.count(QAccessible::Focus, &list, current), 0);

    // Booking a row changes its text.
    const int row = selectFutureRow();
    ASSERT_GE(row, 0);
    // Cleared after selectFutureRow, so the events of that selection are not mixed with those of
    // the booking.
    events.clear();
    page.book();
    EXPECT_EQ(events.count(QAccessible::NameChanged, &list, row), 1) << "the row's new text is announced";

    // The booking page's next booking with one booking: first that row, then the same row again.
    frame().pageTabs().setCurrentIndex(1);
    settle();
    ProgramListBox& booked = *frame().bookingPage().bookedListBox();
    // The booking made above must be the only one, so that the second NextBooking has no other row
    // to go to and comes back to row 0.
    ASSERT_EQ(booked.count(), 1);
    booked.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return booked.hasFocus(); }));
    events.clear();
    frame().runCommand(Command::NextBooking);
    ASSERT_EQ(booked.currentSelection(), 0);
    EXPECT_EQ(events.count(QAccessible::SelectionAdd, &booked, 0), 1);
    EXPECT_EQ(events.count(QAccessible::Focus, &booked, 0), 1);
    events.clear();
    frame().runCommand(Command::NextBooking);
    EXPECT_EQ(booked.currentSelection(), 0);
    EXPECT_EQ(events.count(QAccessible::Focus, &booked, 0), 1) << "the row chosen again";
}

TEST_F(FrameAccessibility, GridCellsReadAsRowsAndTheKeyboardsMovesAreAnnounced) {
    buildStarted();
    frame().runCommand(Command::ProgrammeGrid);
    ProgrammeGridWindow& window = *frame().programmeGrid();
    ProgrammeGridView& view = window.view();
    QAccessibleInterface* grid = accessible(&view);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->role(), QAccessible::List);
    EXPECT_EQ(nameOf(grid), u"节目表格"_s);
    EXPECT_EQ(nameOf(accessible(&window)), u"节目表格"_s);
    // The day tabs read as their current tab, as the listings page's do.
    EXPECT_EQ(accessible(&window.dayTabs())->role(), QAccessible::PageTabList);
    EXPECT_EQ(nameOf(accessible(&window.dayTabs())), u"周三 4/13"_s);
    ASSERT_NE(view.currentCell(), nullptr);
    // The grid's accessible children are one flat list, and flatIndex turns the cursor's line and
    // cell into the child number.
    const int current = view.flatIndex(view.position().line, view.position().cell);
    // A cell reads as its channel followed by the same row text as in the programme lists, so both
    // share one wording for time, title and booking state.
    EXPECT_EQ(nameOf(grid->child(current)), u"CCTV-1 "_s + ProgramListBox::rowText(*view.currentCell()->entry));

    EventRecorder events;
    if (!events.active())
        return withoutBridge();
    view.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.hasFocus(); }));
    events.clear();
    QTest::keyClick(&view, Qt::Key_Right);
    const int next = view.flatIndex(view.position().line, view.position().cell);
    // A step to the right stays in the line, so the flat number grows by exactly one.
    ASSERT_EQ(next, current + 1);
    EXPECT_EQ(events.count(QAccessible::Focus, &view, next), 1) << "the focused grid's new cell";
    events.clear();
    QTest::keyClick(&view, Qt::Key_Down);
    // The position is read after the key press, so the event must name the cell on which the
    // cursor ended.
    EXPECT_EQ(events.count(QAccessible::Focus, &view, view.flatIndex(view.position().line, view.position().cell)), 1);
}

// ---- dialogs --------------------------------------------------------------------------------

struct DialogCase {
    const char* what;
    // Builds the dialog with the frame as its owner. The caller holds it in a unique_ptr and
    // destroys it at the end of its round, before the frame goes.
    std::function<std::unique_ptr<QDialog>(QWidget*)> make;
    QString name;
};

// The dialogs are built but not shown; their names and children must be there from construction.
TEST_F(FrameAccessibility, DialogsAreNamedByTheirCaptions) {
    buildStarted();
    const DialogCase cases[] = {
        {"help", [](QWidget* owner) { return std::make_unique<HelpDialog>(owner); }, u"帮助"_s},
        {"about", [](QWidget* owner) { return std::make_unique<AboutDialog>(owner); }, u"关于卡林"_s},
        {"exit question", [](QWidget* owner) { return std::make_unique<ExitDialog>(owner); }, u"卡林"_s},
        {"wait dialog",
         [this](QWidget* owner) {
             // The two callbacks do nothing, because this test reads only the dialog's accessible
             // tree.
             return std::make_unique<WaitDialog>(
                 store, u"http://127.0.0.1:9/none.zip"_s, DownloadOptions{}, UpdateMode::ReloadOnly, [] {}, [] {},
                 owner);
         },
         u"卡林"_s},
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QDialog> dialog = c.make(&frame());
        QAccessibleInterface* iface = accessible(dialog.get());
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), QAccessible::Dialog);
        EXPECT_EQ(nameOf(iface), c.name);
        // Everything the dialog shows (texts, links, images, the help page, buttons) has a name.
        ASSERT_GT(iface->childCount(), 0);
        // The loop looks at the direct children. The count check before it keeps a dialog without
        // children from passing unseen.
        for (int i = 0; i < iface->childCount(); ++i) {
            QAccessibleInterface* child = iface->child(i);
            EXPECT_FALSE(nameOf(child).isEmpty()) << child->object()->objectName().toStdString();
        }
    }
}

} // namespace
