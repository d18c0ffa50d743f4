/*
 * Drives the grid view with simulated key, mouse, wheel and help events and reads back its cursor,
 * signals, painted pixels, tool tips and accessibility tree. The scene builds a week of rows,
 * hands the view a layout of Wednesday and shows it smaller than its content, so scrolling
 * matters. Rows and view share the same entries, so a test can mark one booked after the layout is
 * set and see it painted. place() puts the cursor at a line and time; tests that aim at pixels
 * scroll first, because viewport positions follow the scroll bars.
 */
#include "gui/grid/ProgrammeGridView.h"

#include "GridWeek.h"
#include "gui/probe/WidgetProbe.h"

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;
using namespace qarlin;
using namespace qarlin::gui;
using namespace qarlin::test;

namespace {

constexpr int wednesday = 2;

// Wednesday of four channels: CCTV-1 with five programmes (the last to midnight), CCTV-2 with
// three, CCTV-3 with none, CCTV-4（亚洲） with one from 10:00; CCTV-4（美洲） with a long title
// in half an hour. The clock stands at 12:10.
class GridViewScene : public testing::TestWithParam<int> {
protected:
    GridViewScene() : scale(GetParam(), GetParam()), view(week.clock, scale) {
        week.add(0, wednesday, u"00:00"_s, u"凌晨节目"_s);
        week.add(0, wednesday, u"06:00"_s, u"早间新闻"_s);
        week.add(0, wednesday, u"09:00"_s, u"上午剧场"_s);
        news = week.add(0, wednesday, u"12:00"_s, u"新闻30分"_s);
        week.add(0, wednesday, u"13:00"_s, u"电视剧"_s);
        week.add(1, wednesday, u"00:00"_s, u"夜间节目"_s);
        week.add(1, wednesday, u"08:00"_s, u"生活"_s);
        sport = week.add(1, wednesday, u"12:30"_s, u"体育"_s);
        ruled = week.add(3, wednesday, u"10:00"_s, u"中国新闻"_s);
        week.add(4, wednesday, u"12:00"_s, longTitle);
        week.add(4, wednesday, u"12:30"_s, u"新闻"_s);
        view.setFont(scale.dialogFont());
        view.setAccessibleName(u"节目表格"_s);
        // Far smaller than the day, which is 48 half hours wide, so only a few cells are in view
        // at a time.
        view.resize(scale.scaleX(420), scale.scaleY(240));
        view.setGrid(grid(), {});
        // An ASSERT_ macro returns from its function, which a constructor does not allow, hence
        // EXPECT_.
        EXPECT_TRUE(showActive(view));
    }

    ProgrammeGridLayout grid() const {
        const QTimeZone zone = week.clock.timeZone();
        const QDate monday(2011, 4, 11);
        return ProgrammeGridLayout(week.catalog, ProgrammeGridLayout::dayStart(monday, wednesday, zone),
                                   ProgrammeGridLayout::dayStart(monday, wednesday + 1, zone), GridMetrics::at(scale));
    }
    std::int64_t at(const QString& time) const { return week.at(wednesday, time); }
    // The cursor keeps the time asked for as its anchor and takes the cell of that line from it,
    // so a time inside a cell is as good as its start.
    void place(int line, const QString& time) { view.setPosition(GridCursor::at(view.grid(), line, at(time))); }
    // The middle of what is in view of a cell.
    QPoint centreOf(int line, int cell) const {
        // Clipped to the viewport because a long cell's own centre can lie outside it: 13:00 to
        // midnight is 22 half hours wide. The cell must be at least partly in view, so scroll
        // first.
        return view.viewportRect(line, cell).intersected(view.viewport()->rect()).center();
    }

    const QString longTitle = u"电视剧：渴望（第十二集）与下一集的预告和幕后花絮"_s;
    GridWeek week;
    // Declared after the week and before the view, whose constructor takes the clock and this
    // scale.
    ScreenScale scale;
    ProgrammeGridView view;
    EntryPtr news;
    EntryPtr sport;
    EntryPtr ruled;
};

// The keys are pressed in order with the same modifiers, and only the position after the last one
// is compared.
struct KeyCase {
    const char* what;
    int line;         // where the cursor starts: this line at this time
    const char* from; // "HH:mm"
    std::vector<Qt::Key> keys;
    int toLine;
    int toCell;
    const char* anchor; // "HH:mm:ss"
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

TEST_P(GridViewScene, KeysMoveBetweenCellsKeepingTheTimeAcrossLines) {
    const std::vector<KeyCase> cases = {
        {"right", 0, "09:00", {Qt::Key_Right}, 0, 3, "12:00:00"},
        {"left", 0, "09:00", {Qt::Key_Left}, 0, 1, "06:00:00"},
        {"left on the first cell", 0, "00:00", {Qt::Key_Left}, 0, 0, "00:00:00"},
        {"right on the last cell", 0, "13:00", {Qt::Key_Right}, 0, 4, "13:00:00"},
        {"down: the cell on the air then", 0, "09:00", {Qt::Key_Down}, 1, 1, "09:00:00"},
        {"down to a line without cells", 0, "09:00", {Qt::Key_Down, Qt::Key_Down}, 2, -1, "09:00:00"},
        {"down past it to a later first programme",
         0,
         "09:00",
         {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down},
         3,
         0,
         "09:00:00"},
        {"up on the first line", 0, "09:00", {Qt::Key_Up}, 0, 2, "09:00:00"},
        {"down and up come back to the same programme", 0, "12:00", {Qt::Key_Down, Qt::Key_Up}, 0, 3, "12:00:00"},
        {"page down: an hour on, inside a long cell", 0, "09:00", {Qt::Key_PageDown}, 0, 2, "10:00:00"},
        {"page down three hours to the next programme",
         0,
         "09:00",
         {Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageDown},
         0,
         3,
         "12:00:00"},
        {"page up: an hour back", 1, "12:30", {Qt::Key_PageUp}, 1, 1, "11:30:00"},
        {"page up at midnight", 0, "00:00", {Qt::Key_PageUp}, 0, 0, "00:00:00"},
        {"page down stops at the day's end", 0, "22:30", {Qt::Key_PageDown, Qt::Key_PageDown}, 0, 4, "23:59:59"},
        {"home", 0, "12:00", {Qt::Key_Home}, 0, 0, "00:00:00"},
        {"end", 1, "00:00", {Qt::Key_End}, 1, 2, "12:30:00"},
        {"home on a line without cells", 2, "12:00", {Qt::Key_Home}, 2, -1, "00:00:00"},
        {"ctrl+right is no move", 0, "09:00", {Qt::Key_Right}, 0, 2, "09:00:00", Qt::ControlModifier},
    };
    for (const KeyCase& c : cases) {
        // Places the cursor afresh, so no case depends on where the one before it ended.
        place(c.line, QString::fromLatin1(c.from));
        for (const Qt::Key key : c.keys)
            QTest::keyClick(&view, key, c.modifiers);
        const GridCursor& now = view.position();
        EXPECT_EQ(now.line, c.toLine) << c.what;
        EXPECT_EQ(now.cell, c.toCell) << c.what;
        EXPECT_EQ(now.anchor, at(QString::fromLatin1(c.anchor))) << c.what;
    }
}

TEST_P(GridViewScene, EnterAndSpaceAskForTheCellsProgrammeAndADoubleClickToo) {
    QSignalSpy activated(&view, &ProgrammeGridView::activated);
    QSignalSpy toggled(&view, &ProgrammeGridView::toggleRequested);
    place(1, u"12:40"_s);
    QTest::keyClick(&view, Qt::Key_Return);
    QTest::keyClick(&view, Qt::Key_Space);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated.at(0), (QVariantList{1, 2}));
    ASSERT_EQ(toggled.count(), 1);
    EXPECT_EQ(toggled.at(0), (QVariantList{1, 2}));

    place(2, u"12:00"_s); // a line without cells asks for nothing
    QTest::keyClick(&view, Qt::Key_Return);
    QTest::keyClick(&view, Qt::Key_Space);
    EXPECT_EQ(activated.count(), 1);
    EXPECT_EQ(toggled.count(), 1);

    // A click chooses a cell, a double click asks for it.
    view.scrollToInstant(at(u"12:00"_s));
    // Sent to the viewport, since a scroll area gets its mouse events there and centreOf() answers
    // in its coordinates.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centreOf(0, 3));
    EXPECT_EQ(view.position().line, 0);
    EXPECT_EQ(view.position().cell, 3);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, centreOf(1, 2));
    // A simulated double click also sends an ordinary press and release, so exactly one more
    // signal shows that a single click activates nothing.
    ASSERT_EQ(activated.count(), 2);
    EXPECT_EQ(activated.at(1), (QVariantList{1, 2}));
}

// The marks are set on the shared entries after the view has its grid, and the picture is taken
// only afterwards. The fill depends on the clock too: at 12:10 a booked programme from 12:00 is
// painted as started, one from 12:30 as merely booked.
TEST_P(GridViewScene, BookedCellsTakeTheirMarksColoursAndTheNowLineIsDrawn) {
    news->booked = 1;                        // began at 12:00: on the air
    sport->booked = 1;                       // 12:30: still to come
    ruled->booked = ruled->bookedByRule = 1; // by a rule
    place(2, u"12:00"_s);                    // the keyboard on the empty line: no cell highlighted
    view.scrollToInstant(at(u"12:30"_s));
    const QImage image = renderWidget(*view.viewport());
    const auto mostly = [&](int line, int cell, const QColor& fill) {
        const QRect r = view.viewportRect(line, cell).intersected(view.viewport()->rect());
        // Text and borders cover part of a cell, so more than half of the visible pixels is
        // enough. Doubling the count avoids a rounded division.
        return countColour(image, r, fill) * 2 > r.width() * r.height();
    };
    EXPECT_TRUE(mostly(0, 3, ProgrammeGridView::startedFill)) << "booked and on the air";
    EXPECT_TRUE(mostly(1, 2, ProgrammeGridView::bookedFill)) << "booked, to come";
    EXPECT_TRUE(mostly(3, 0, ProgrammeGridView::ruleFill)) << "booked by a rule";
    EXPECT_TRUE(mostly(0, 4, ProgrammeGridView::cellFill)) << "not booked";

    // 12:10, a red line down the time area.
    const int nowX = view.grid().metrics().channelColumn + view.grid().xOf(week.clock.nowSecs()) -
                     view.horizontalScrollBar()->value();
    // xOf() counts from the start of the day, so the position adds the channel column and takes
    // off the scroll value. One pixel either side allows for the line's exact place.
    const QRect column(nowX - 1, view.grid().metrics().headerHeight, 3, view.viewport()->height() / 2);
    EXPECT_GT(countColour(image, column, ProgrammeGridView::nowLine), column.height() / 2);
    // The channel names stay at the left, over the scrolled cells.
    const QRect names(0, view.grid().metrics().headerHeight, view.grid().metrics().channelColumn, scale.scaleY(26));
    // The inset keeps the borders out, so what is found must be drawn inside the name's box.
    EXPECT_TRUE(hasInk(image, names.adjusted(1, 1, -2, -2), ProgrammeGridView::headerFill));
}

TEST_P(GridViewScene, ALongTitleIsElidedAndTheToolTipGivesItWhole) {
    EXPECT_EQ(view.shownTitle(0, 3), u"新闻30分"_s) << "a title that fits";
    // This cell lasts half an hour, too narrow for the title, so the text shown must end in an
    // ellipsis and still be narrower than the cell.
    const QString shown = view.shownTitle(4, 0);
    EXPECT_TRUE(shown.endsWith(u'…')) << shown.toStdString();
    EXPECT_LT(view.fontMetrics().horizontalAdvance(shown), view.viewportRect(4, 0).width());
    EXPECT_EQ(view.toolTipText(4, 0), u"12:00–12:30 "_s + longTitle);

    view.scrollToInstant(at(u"12:00"_s));
    view.verticalScrollBar()->setValue(0);
    // Taken after both scroll changes, as either would move the cell under the point.
    const QPoint point = centreOf(4, 0);
    // Sent directly, which spares the wait for a resting mouse pointer.
    QHelpEvent help(QEvent::ToolTip, point, view.viewport()->mapToGlobal(point));
    QApplication::sendEvent(view.viewport(), &help);
    EXPECT_EQ(QToolTip::text(), u"12:00–12:30 "_s + longTitle);
    // The tool tip is shared by the whole application, so it is taken down before another test
    // looks at it.
    QToolTip::hideText();
}

TEST_P(GridViewScene, MovesScrollTheirCellIntoViewAndTheWheelScrollsBothWays) {
    place(0, u"00:00"_s);
    for (int i = 0; i < 30; ++i)
        QTest::keyClick(&view, Qt::Key_Down);
    const QRect area(view.grid().metrics().channelColumn, view.grid().metrics().headerHeight,
                     view.viewport()->width() - view.grid().metrics().channelColumn,
                     view.viewport()->height() - view.grid().metrics().headerHeight);
    EXPECT_EQ(view.position().line, 30);
    const int lineTop = area.top() + 30 * view.grid().metrics().lineHeight - view.verticalScrollBar()->value();
    EXPECT_GE(lineTop, area.top());
    // QRect::bottom() is the last row inside the rectangle, so one is added to get its edge.
    EXPECT_LE(lineTop + view.grid().metrics().lineHeight, area.bottom() + 1);

    place(0, u"09:00"_s);
    QTest::keyClick(&view, Qt::Key_End); // 13:00 – midnight, wider than the view: its start in view
    // The cell is 22 half hours wide and can't fit, so only its left edge is checked.
    const int start = view.viewportRect(0, 4).left();
    EXPECT_GE(start, area.left());
    EXPECT_LT(start, area.right());
    EXPECT_EQ(view.verticalScrollBar()->value(), 0);

    // The pixel delta is left empty, so the view has to go by the angle, where 120 is one notch of
    // a usual wheel.
    const auto turn = [&](QPoint delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent wheel(QPointF(area.center()), QPointF(view.viewport()->mapToGlobal(area.center())), {}, delta,
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &wheel);
    };
    const int h = view.horizontalScrollBar()->value();
    turn({0, -120}, Qt::NoModifier);
    EXPECT_EQ(view.verticalScrollBar()->value(), 3 * view.grid().metrics().lineHeight) << "three channels down";
    EXPECT_EQ(view.horizontalScrollBar()->value(), h);
    // With Shift the vertical wheel moves through time. This turn goes half an hour back, and the
    // sideways turn after it goes the same way forward, which returns to `h`.
    turn({0, 120}, Qt::ShiftModifier);
    EXPECT_EQ(view.horizontalScrollBar()->value(), h - view.grid().metrics().halfHourWidth) << "half an hour back";
    turn({-120, 0}, Qt::NoModifier);
    EXPECT_EQ(view.horizontalScrollBar()->value(), h) << "sideways";
}

TEST_P(GridViewScene, ScreenReadersReadTheCellsAsRowsWithTheChannelFirst) {
    news->booked = 1;
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->role(), QAccessible::List);
    EXPECT_EQ(grid->text(QAccessible::Name), u"节目表格"_s);
    EXPECT_EQ(grid->childCount(), 5 + 3 + 1 + 2);

    place(0, u"12:05"_s);
    view.setFocus();
    // Focus arrives through the window system, so the test waits for it before it reads the
    // focused state.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.hasFocus(); }));
    const int flat = view.flatIndex(0, 3);
    QAccessibleInterface* cell = grid->child(flat);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->role(), QAccessible::ListItem);
    // The name ends with the booked mark only for a booked programme; CCTV-2's below has none.
    EXPECT_EQ(cell->text(QAccessible::Name), u"CCTV-1 12:00 新闻30分 已预订"_s);
    EXPECT_EQ(grid->child(view.flatIndex(1, 2))->text(QAccessible::Name), u"CCTV-2 12:30 体育"_s);
    EXPECT_TRUE(cell->state().selected);
    EXPECT_TRUE(cell->state().focused);
    // Compared by pointer, so the view must give the same interface for a cell each time it is
    // asked.
    EXPECT_EQ(grid->focusChild(), cell);
    EXPECT_EQ(grid->indexOfChild(cell), flat);
    EXPECT_FALSE(grid->child(view.flatIndex(1, 2))->state().selected);
    // rect() and childAt() both use screen coordinates, so the centre needs no mapping.
    EXPECT_EQ(grid->childAt(cell->rect().center().x(), cell->rect().center().y()), cell);

    QTest::keyClick(&view, Qt::Key_Down);
    EXPECT_FALSE(cell->state().selected);
    EXPECT_EQ(grid->focusChild(), grid->child(view.flatIndex(1, 1)));
}

INSTANTIATE_TEST_SUITE_P(Dpi, GridViewScene, testing::Values(96, 192));

} // namespace
