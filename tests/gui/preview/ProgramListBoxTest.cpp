/*
 * Tests a list box of programme rows by rendering its viewport to an image and probing pixels, and
 * by sending it keys, mouse events and direct calls. The painting tests run once per screen scale
 * and derive their expected positions from that same scale, so one set of numbers serves both. A
 * clock set by hand decides whether a booked row counts as started, which keeps mark colours
 * repeatable. The remaining tests cover the signals raised by keys and double taps, who keeps
 * entries alive, and scrolling through a long list.
 */
#include "gui/preview/ProgramListBox.h"

#include "gui/probe/WidgetProbe.h"

#include "support/ManualClock.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace Qt::StringLiterals;
using namespace qarlin;
using namespace qarlin::gui;
using namespace qarlin::test;

namespace {

const QColor orangeMark(255, 138, 31); // 203: booked, not started
const QColor blueMark(58, 120, 194);   // 207: booked by a rule
const QColor greenMark(47, 168, 58);   // 209: booked, started

// The margins of 80 are wide enough to reject the yellow background and grey text, but orange
// passes too: orangeMark has 255 against 138 and 31. Use it only on rows that show no orange mark.
bool reddish(QRgb c) {
    return qRed(c) > qGreen(c) + 80 && qRed(c) > qBlue(c) + 80;
}
// The upper limit on blue keeps near-white pixels out.
bool bluish(QRgb c) {
    return qBlue(c) > qRed(c) + 60 && qBlue(c) < 230;
}
bool darkGrey(QRgb c) {
    return qGray(c) < 100 && qAbs(qRed(c) - qBlue(c)) < 40;
}

// The leftmost column inside `area` with a pixel that `matches`, or -1.
template <typename Match> int leftmost(const QImage& image, const QRect& area, Match matches) {
    // Clipping keeps pixel() inside the image. If the area misses the image, the rectangle is
    // empty, the loops never run and the result is -1. Columns form the outer loop, so the first
    // hit has the smallest x whatever its height.
    const QRect inside = area.intersected(image.rect());
    for (int x = inside.left(); x <= inside.right(); ++x)
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            if (matches(image.pixel(x, y)))
                return x;
    return -1;
}

// The parameter is the dpi, used for both axes. The page owns the list, and being declared after
// the clock it is destroyed first, so the list is gone before the clock it was given.
class ProgramListScene : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        page.setFont(scale.dialogFont());
        page.resize(scale.scaleX(260), scale.scaleY(220));
        list = new ProgramListBox(clock, scale, &page);
        list->setGeometry(page.rect());
        ASSERT_TRUE(showActive(page));
    }

    // Local seconds for a time on the clock's own date, so at("12:00") is exactly the fixture's
    // current moment and at("19:00") is still to come.
    std::int64_t at(const char* time) const { return clock.localSecs(u"2011-04-13 "_s + QString::fromLatin1(time)); }
    QRect row(int index) const { return list->itemRect(index); }
    QImage image() {
        // Pending layout and update events are delivered first, so the picture shows the rows and
        // scroll position the test has just set.
        QApplication::processEvents();
        return renderWidget(*list->viewport());
    }

    ScreenScale scale{GetParam(), GetParam()};
    ManualClock clock{"Asia/Shanghai", u"2011-04-13 12:00"_s};
    QWidget page;
    ProgramListBox* list = nullptr;
};

std::string dpiName(const testing::TestParamInfo<int>& info) {
    return "Dpi" + std::to_string(info.param);
}

TEST_P(ProgramListScene, MarkIconExactlyForBookedRows) {
    struct Row {
        const char* name;
        std::int32_t booked;
        std::int32_t byRule;
        std::int64_t offset; // start relative to now
        std::optional<QColor> mark;
    };
    // Only bit 0 of the booked value counts: 2 gives no mark, 3 does. A rule booking stays blue
    // even an hour after its start, while a plain booking turns green once its start is strictly
    // before now. A start equal to now is still orange.
    const Row rows[] = {
        {"not booked", 0, 0, 3600, std::nullopt},
        {"booked, later", 1, 0, 3600, orangeMark},
        {"booked, starts exactly now", 1, 0, 0, orangeMark},
        {"booked, started a second ago", 1, 0, -1, greenMark},
        {"rule, later", 1, 1, 3600, blueMark},
        {"rule, started", 1, 1, -3600, blueMark},
        {"flag without bit 0", 2, 0, 3600, std::nullopt},
        {"flag with bit 0", 3, 0, -60, greenMark},
        {"rule mark needs the booking", 0, 1, 3600, std::nullopt},
    };
    const std::int64_t now = clock.nowSecs();
    for (const Row& r : rows)
        list->addEntry(makeEntry(u"12:00"_s, QString::fromLatin1(r.name), {}, now + r.offset, r.booked, r.byRule));
    // Added after the table's rows, so its index equals the size of the table, which is how it is
    // found again below.
    list->addSeparator();
    const QImage shot = image();

    for (int i = 0; i < static_cast<int>(std::size(rows)); ++i) {
        SCOPED_TRACE(rows[i].name);
        const QRect cell(scale.scaleX(1), row(i).top(), scale.scaleX(14), scale.scaleX(14));
        // Ties the hand-computed cell to the one the list reports. If they differed, the pixel
        // probes below would look in the wrong place.
        ASSERT_EQ(list->markCell(i).topLeft(), cell.topLeft());
        if (!rows[i].mark) {
            EXPECT_FALSE(hasInk(shot, cell, ProgramListBox::background));
            continue;
        }
        // This is an exact colour match, so the probed point has to lie in a solid part of the
        // mark at both scales, not on a blended edge.
        EXPECT_EQ(pixelAt(shot, cell.left() + scale.scaleX(3), cell.top() + scale.scaleX(7)), *rows[i].mark);
        // Nothing of the mark spills left of it.
        EXPECT_FALSE(hasInk(shot, QRect(0, cell.top(), cell.left(), cell.height()), ProgramListBox::background));
    }
    const QRect separator = row(static_cast<int>(std::size(rows)));
    EXPECT_FALSE(hasInk(shot, separator, ProgramListBox::background)) << "a separator row is plain yellow";
}

TEST_P(ProgramListScene, YellowRowsAndAHighlightedSelection) {
    list->addEntry(makeEntry(u"06:00"_s, u"朝闻天下"_s, {}, at("06:00")));
    list->addEntry(makeEntry(u"08:30"_s, u"新闻30分"_s, {}, at("08:30")));
    list->addEntry(makeEntry({}, u"星期四"_s));
    list->setCurrentSelection(1);
    // Focus is dropped so that no focus frame adds ink to the rows or the empty part.
    list->clearFocus();
    const QImage shot = image();
    const QPalette& colours = list->palette();
    // Close to the right edge, beyond these short titles, a pixel shows the row's fill rather than
    // its text.
    const int right = shot.width() - 2;

    EXPECT_EQ(pixelAt(shot, right, row(0).center().y()), ProgramListBox::background);
    EXPECT_EQ(pixelAt(shot, right, row(1).center().y()), colours.color(QPalette::Highlight));
    EXPECT_EQ(pixelAt(shot, right, row(2).center().y()), ProgramListBox::background);
    // Starts one pixel under the last row: if that row's bottom is 59 in an image 220 high, the
    // rectangle covers y 60 to 219.
    const QRect empty(0, row(2).bottom() + 1, shot.width(), shot.height() - row(2).bottom() - 1);
    EXPECT_FALSE(hasInk(shot, empty, ProgramListBox::background)) << "the empty part has the rows' colour";
    // Time and title of the selected row are both in the highlight text colour.
    const QRect text = row(1).adjusted(scale.scaleX(17), 0, 0, 0);
    // Glyph pixels may be blended with the fill, so the ink is judged by which of two colours it
    // is nearer to, not by equality.
    const QColor ink = strongestInk(shot, text, colours.color(QPalette::Highlight));
    EXPECT_TRUE(nearerTo(ink, colours.color(QPalette::HighlightedText), ProgramListBox::columnText));
}

TEST_P(ProgramListScene, UntimedTitleIsRedAndStartsAtScaleX17) {
    list->addEntry(makeEntry({}, u"星期三"_s));
    list->addEntry(makeEntry(u"19:38"_s, u"焦点访谈"_s, {}, at("19:38")));
    list->setCurrentSelection(-1);
    const QImage shot = image();
    const int start = scale.scaleX(17);
    // A glyph's first inked column may lie slightly right of where its text starts. At 96 dpi the
    // red title may therefore begin anywhere from 17 to 20, but never before 17.
    const int slack = scale.scaleX(3);

    const int red = leftmost(shot, row(0), reddish);
    EXPECT_GE(red, start);
    EXPECT_LE(red, start + slack);
    EXPECT_FALSE(hasInk(shot, QRect(0, row(0).top(), start, row(0).height()), ProgramListBox::background));

    // A timed row: the blue time at the same place, the title after the 40-pixel time column.
    const int time = leftmost(shot, row(1), bluish);
    EXPECT_GE(time, start);
    EXPECT_LE(time, start + slack);
    const int title = leftmost(shot, row(1), darkGrey);
    EXPECT_GE(title, start + scale.scaleX(40));
    EXPECT_LE(title, start + scale.scaleX(40) + slack);
    EXPECT_EQ(leftmost(shot, row(1), reddish), -1);
}

TEST_P(ProgramListScene, ChannelColumnPushesTimeAndTitleRight) {
    list->addEntry(makeEntry(u"19:30"_s, u"新闻联播"_s, u"CCTV-1"_s, at("19:30")));
    const QImage shot = image();
    // At 96 dpi this is 17 + 48 + 5 + 40 = 110: left margin, narrowest channel column, gap and
    // time column. The check also needs the channel name and the time to be free of dark grey, or
    // leftmost would stop at them.
    const int titleStart = scale.scaleX(17) + scale.scaleX(48) + scale.scaleX(5) + scale.scaleX(40);
    const int title = leftmost(shot, row(0), darkGrey);
    EXPECT_GE(title, titleStart);
    EXPECT_LE(title, titleStart + scale.scaleX(3));
}

TEST_P(ProgramListScene, HorizontalScrollingShiftsEverythingTogether) {
    // The extent must exceed the viewport width, otherwise there is nothing to scroll. The
    // position is asserted after setting it, because a clamped value would make the pixel
    // comparison meaningless.
    list->setHorizontalExtent(scale.scaleX(600));
    list->addEntry(makeEntry({}, u"星期三"_s));
    list->addEntry(makeEntry(u"12:00"_s, u"新闻30分"_s, u"CCTV-新闻"_s, at("12:00"), 1));
    list->addEntry(makeEntry(u"19:00"_s, u"新闻联播"_s, {}, at("19:00"), 1, 1));
    list->setCurrentSelection(-1);
    // The focus frame's right side stays at the viewport's edge while the rest moves, so a focused
    // row would break the comparison.
    list->clearFocus();
    const QImage before = image();
    const int shift = scale.scaleX(10);
    list->setHorizontalPosition(shift);
    ASSERT_EQ(list->horizontalPosition(), shift);
    const QImage after = image();

    const int rowsBottom = row(2).bottom();
    // A pixel now at x must have been at x + shift before; with a shift of 10, column 0 shows the
    // old column 10. The last shift columns have no earlier counterpart and are left out.
    for (int y = 0; y <= rowsBottom; ++y)
        for (int x = 0; x + shift < before.width(); ++x)
            ASSERT_EQ(after.pixel(x, y), before.pixel(x + shift, y)) << x << "," << y;
    // The mark cell is in viewport coordinates and may go negative: 1 - 10 = -9 at 96 dpi.
    EXPECT_EQ(list->markCell(1).left(), scale.scaleX(1) - shift);
}

TEST_P(ProgramListScene, FocusFrameFollowsTheShiftedRow) {
    list->setHorizontalExtent(scale.scaleX(600));
    for (int i = 0; i < 3; ++i)
        list->addEntry(makeEntry(u"1%1:00"_s.arg(i), u"节目"_s, {}, at("10:00")));
    list->setFocus();
    list->setCurrentSelection(-1);
    list->setCurrentIndex(list->model()->index(1, 0));
    // Setting the current index also selects the row, so the selection is cleared afterwards,
    // which leaves the index current. In the other order the highlight fill would count as ink and
    // hide whether a frame was drawn.
    list->selectionModel()->clearSelection();
    const auto edgeDots = [&](const QImage& shot, int x) {
        // The frame's side between its top and bottom lines.
        return hasInk(shot, QRect(x, row(1).top() + 1, 1, row(1).height() - 2), ProgramListBox::background);
    };
    const QImage unscrolled = image();
    EXPECT_TRUE(edgeDots(unscrolled, 0));
    EXPECT_TRUE(edgeDots(unscrolled, unscrolled.width() - 1));
    list->setHorizontalPosition(scale.scaleX(10));
    const QImage scrolled = image();
    EXPECT_FALSE(edgeDots(scrolled, 0)) << "the left edge moved out of view";
    EXPECT_TRUE(edgeDots(scrolled, scrolled.width() - 1));
}

TEST_P(ProgramListScene, EmptyListIsPlainYellow) {
    list->clearFocus();
    EXPECT_FALSE(hasInk(image(), list->viewport()->rect(), ProgramListBox::background));
}

TEST_P(ProgramListScene, ColumnWidthsFollowTheirRules) {
    struct Channel {
        int measured;
        int width; // at 96 dpi
    };
    // Widths go up to the next multiple of 8 within 48 to 128, so 49 gives 56 and 100 gives 104.
    // Anything wider than 128 drops back to 48 instead of being capped.
    for (const Channel c : {Channel{0, 48}, Channel{48, 48}, Channel{49, 56}, Channel{100, 104}, Channel{127, 128},
                            Channel{128, 128}, Channel{129, 48}, Channel{400, 48}}) {
        SCOPED_TRACE(c.measured);
        EXPECT_EQ(list->channelColumnWidth(scale.scaleX(c.measured)), scale.scaleX(c.width));
    }
    struct Time {
        QString text;
        int width;
    };
    // Length alone does not decide: "19:301" and " 19:30" both have six characters but get 58 and
    // 86. In these cases a leading digit gives 40 up to five characters and 58 beyond, and any
    // other start gives 86, even a single letter.
    for (const Time& t : {Time{u"19:30"_s, 40}, Time{u"9:30"_s, 40}, Time{u"19:30:15"_s, 58}, Time{u"19:301"_s, 58},
                          Time{u"周三 19:30"_s, 86}, Time{u" 19:30"_s, 86}, Time{u"A"_s, 86}}) {
        SCOPED_TRACE(t.text.toStdString());
        EXPECT_EQ(list->timeColumnWidth(t.text), scale.scaleX(t.width));
    }
}

INSTANTIATE_TEST_SUITE_P(Dpi, ProgramListScene, testing::Values(96, 192), dpiName);

// ---- keys and rows --------------------------------------------------------------------------

class ProgramListKeys : public testing::Test {
protected:
    void SetUp() override {
        page.resize(200, 200);
        list = new ProgramListBox(clock, ScreenScale(96, 96), &page);
        list->setGeometry(page.rect());
        for (int i = 0; i < 4; ++i)
            list->addEntry(makeEntry(u"1%1:00"_s.arg(i), u"节目"_s));
        ASSERT_TRUE(showActive(page));
        list->setFocus();
    }

    ManualClock clock{"Asia/Shanghai", u"2011-04-13 12:00"_s};
    QWidget page;
    ProgramListBox* list = nullptr;
};

TEST_F(ProgramListKeys, EnterAndSpaceAskForTheSelectedRowThenActAsUsual) {
    QSignalSpy toggles(list, &ProgramListBox::toggleRequested);
    // Row 2 of 0 to 3 leaves one row below it for the Down key to reach.
    list->setCurrentSelection(2);
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(list, Qt::Key_Enter);
    QTest::keyClick(list, Qt::Key_Space);
    QTest::keyClick(list, Qt::Key_Down);
    // Three requests from four keys: Down moves the selection without asking.
    ASSERT_EQ(toggles.size(), 3);
    for (const QList<QVariant>& request : toggles)
        EXPECT_EQ(request.at(0).toInt(), 2);
    EXPECT_EQ(list->currentSelection(), 3) << "the keys still reached the list";
}

// The signal carries -1 when nothing is selected, so a receiver has to check the row before using
// it.
TEST_F(ProgramListKeys, EnterWithoutASelectionStillAsks) {
    QSignalSpy toggles(list, &ProgramListBox::toggleRequested);
    list->selectionModel()->clearSelection();
    ASSERT_EQ(list->currentSelection(), -1);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(toggles.size(), 1);
    EXPECT_EQ(toggles.at(0).at(0).toInt(), -1);
}

TEST_F(ProgramListKeys, DoubleTapReportsTheRow) {
    QSignalSpy activated(list, &ProgramListBox::rowActivated);
    const QPoint onRow = list->visualRect(list->model()->index(1, 0)).center();
    // Twenty pixels under the last row, where no index lies, so a double tap there must stay
    // silent.
    const QPoint belowRows(5, list->visualRect(list->model()->index(3, 0)).bottom() + 20);
    for (const QPoint at : {onRow, belowRows}) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    }
    ASSERT_EQ(activated.size(), 1) << "only a tap on a row counts";
    EXPECT_EQ(activated.at(0).at(0).toInt(), 1);
}

// A null entry stands for a separator as well as for an index out of range, so callers cannot tell
// these apart by entryAt alone.
TEST(ProgramListRows, RowsShareTheirEntriesAndSeparatorsHaveNone) {
    ManualClock clock("Asia/Shanghai", u"2011-04-13 12:00"_s);
    ProgramListBox list(clock, ScreenScale(96, 96));
    EntryPtr entry = makeEntry(u"19:00"_s, u"新闻联播"_s);
    EXPECT_EQ(list.addEntry(entry), 0);
    EXPECT_EQ(list.addSeparator(), 1);
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.entryAt(0), entry.get());
    EXPECT_EQ(list.entryAt(1), nullptr);
    EXPECT_EQ(list.entryAt(2), nullptr);
    EXPECT_EQ(list.entryAt(-1), nullptr);

    // A reload that drops the owner's copy leaves the row's entry alive.
    const std::weak_ptr<ProgramEntry> watch = entry;
    // From here the list holds the only owning reference. That is why resetContent must release
    // the entry at once for the weak pointer to expire.
    entry.reset();
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(list.entryAt(0)->title, u"新闻联播"_s);
    list.resetContent();
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(watch.expired());
}

TEST(ProgramListRows, TopIndexScrollsALongList) {
    ManualClock clock("Asia/Shanghai", u"2011-04-13 12:00"_s);
    QWidget page;
    page.resize(200, 200);
    auto* list = new ProgramListBox(clock, ScreenScale(96, 96), &page);
    list->setGeometry(page.rect());
    std::vector<EntryPtr> rows;
    for (int i = 0; i < 10000; ++i)
        rows.push_back(i % 50 == 49 ? nullptr : makeEntry(u"12:00"_s, u"节目 %1"_s.arg(i)));
    list->setRows(std::move(rows));
    ASSERT_TRUE(showActive(page));
    EXPECT_EQ(list->count(), 10000);
    // With a thousand rows from here to the end and a page only 200 pixels high, the row can
    // really reach the top without hitting the scroll limit.
    list->setTopIndex(9000);
    EXPECT_EQ(list->topIndex(), 9000);
    EXPECT_EQ(list->entryAt(list->topIndex())->title, u"节目 9000"_s);
    list->setTopIndex(0);
    EXPECT_EQ(list->topIndex(), 0);
}

} // namespace
