/*
 * Exercises a list box whose rows each carry a tick state, from bookkeeping through to drawn
 * pixels. Table cases change rows in several ways and then compare the states with an expected
 * list, which catches a state that fails to move with its row. A fixture with three rows, run at
 * two resolutions, sends mouse and key events and watches the checkChanged reports, the selection
 * and the repainting. The remaining tests check return values, box size and the handling of an
 * ampersand in the text.
 */
#include "gui/controls/CheckListBoxEx.h"

#include "gui/probe/WidgetProbe.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace Qt::StringLiterals;
using namespace qarlin::gui;
using namespace qarlin::test;

namespace {

// ---- row bookkeeping -------------------------------------------------------------------------

struct BookkeepingCase {
    // The states are listed from the top row down, 1 for ticked and 0 for clear. Their number is
    // also the expected row count.
    std::string name;
    std::function<void(CheckListBoxEx&)> steps;
    std::vector<int> states;
};

// Sets no state itself, so the rows keep the one addString gives them, which is ticked.
void addRows(CheckListBoxEx& list, int n) {
    for (int i = 0; i < n; ++i)
        list.addString(u"row %1"_s.arg(i));
}

const BookkeepingCase bookkeepingCases[] = {
    {"AddedRowsStartTicked", [](CheckListBoxEx& l) { addRows(l, 3); }, {1, 1, 1}},
    {"SetCheckStoresTheState",
     [](CheckListBoxEx& l) {
         addRows(l, 3);
         l.setCheck(1, 0);
     },
     {1, 0, 1}},
    {"InsertShiftsLaterStates",
     [](CheckListBoxEx& l) {
         // The states 1, 1, 1 become 0, 1, 0. Inserting at 1 puts a ticked row there and pushes
         // the rest down, giving 0, 1, 1, 0.
         addRows(l, 3);
         l.setCheck(0, 0);
         l.setCheck(2, 0);
         l.insertString(1, u"new"_s);
     },
     {0, 1, 1, 0}},
    {"InsertMinusOneAppends",
     [](CheckListBoxEx& l) {
         addRows(l, 2);
         l.setCheck(1, 0);
         l.insertString(-1, u"last"_s);
     },
     {1, 0, 1}},
    {"DeleteRemovesExactlyThatState",
     [](CheckListBoxEx& l) {
         // The states before the deletion are 1, 0, 1, 0. Removing index 2 must take out the
         // second 1 and move the last 0 up.
         addRows(l, 4);
         l.setCheck(1, 0);
         l.setCheck(3, 0);
         l.deleteString(2);
     },
     {1, 0, 0}},
    {"ReplacingATextLeavesTheRowTicked",
     [](CheckListBoxEx& l) {
         // Replacing a text means inserting the new row and deleting the old one, which has moved
         // to index 2. The cleared state goes with the old row, so the renamed one ends up ticked.
         addRows(l, 3);
         l.setCheck(1, 0);
         l.insertString(1, u"renamed"_s);
         l.deleteString(2);
     },
     {1, 1, 1}},
    {"FailedRowOperationsChangeNothing",
     [](CheckListBoxEx& l) {
         addRows(l, 2);
         l.setCheck(0, 0);
         // Of the negative positions only -1 means append, so -2 fails just as a position past the
         // end does. For deletion, 2 is the first index past the two rows and -1 has no special
         // meaning.
         l.insertString(5, u"beyond"_s);
         l.insertString(-2, u"bad"_s);
         l.deleteString(2);
         l.deleteString(-1);
     },
     {0, 1}},
    {"SetCheckOutsideTheRowsIsIgnored",
     [](CheckListBoxEx& l) {
         addRows(l, 2);
         l.setCheck(2, 0);
         l.setCheck(-1, 0);
     },
     {1, 1}},
    {"RowsAddedThroughTheListWidgetAreTracked",
     [](CheckListBoxEx& l) {
         // Uses the inherited QListWidget calls rather than addString and deleteString. The states
         // go from 0, 1 to 1, 0, 1 and, once the last row is taken, to 1, 0. takeItem hands
         // ownership to the caller, hence the delete.
         addRows(l, 2);
         l.setCheck(0, 0);
         l.insertItem(0, u"direct"_s);
         delete l.takeItem(2);
     },
     {1, 0}},
    {"ClearingTheListForgetsEveryState",
     [](CheckListBoxEx& l) {
         // Row 0 is cleared first, so a state that survived clear() would show up as 0 on the row
         // added afterwards.
         addRows(l, 3);
         l.setCheck(0, 0);
         l.clear();
         addRows(l, 1);
     },
     {1}},
};

void PrintTo(const BookkeepingCase& c, std::ostream* out) {
    *out << c.name;
}

class CheckListBookkeeping : public testing::TestWithParam<BookkeepingCase> {};

// The counts are asserted before the loop so that it never reads past the expected states. One
// index beyond the last row, check must answer -1, which is distinct from both real states.
TEST_P(CheckListBookkeeping, KeepsOneStatePerRow) {
    CheckListBoxEx list(ScreenScale(96, 96));
    GetParam().steps(list);
    ASSERT_EQ(list.count(), static_cast<int>(GetParam().states.size()));
    ASSERT_EQ(list.stateCount(), list.count());
    for (int i = 0; i < list.count(); ++i)
        EXPECT_EQ(list.check(i), GetParam().states[static_cast<std::size_t>(i)]) << "row " << i;
    EXPECT_EQ(list.check(list.count()), -1);
}

INSTANTIATE_TEST_SUITE_P(Rows, CheckListBookkeeping, testing::ValuesIn(bookkeepingCases),
                         [](const auto& info) { return info.param.name; });

// Adding and inserting return the new row's index, deleting returns the number of rows left, and
// failure gives -1. The rows become c, a, b, d; position 5 is past the end of four rows. Deleting
// index 1 removes a and leaves three, so index 3 is then out of range.
TEST(CheckListBoxExRows, RowOperationsGiveTheListBoxResults) {
    CheckListBoxEx list(ScreenScale(96, 96));
    EXPECT_EQ(list.addString(u"a"_s), 0);
    EXPECT_EQ(list.addString(u"b"_s), 1);
    EXPECT_EQ(list.insertString(0, u"c"_s), 0);
    EXPECT_EQ(list.insertString(-1, u"d"_s), 3);
    EXPECT_EQ(list.insertString(5, u"e"_s), -1);
    EXPECT_EQ(list.deleteString(1), 3);
    EXPECT_EQ(list.deleteString(3), -1);
    EXPECT_EQ(list.item(0)->text(), u"c"_s);
    EXPECT_EQ(list.item(1)->text(), u"b"_s);
}

// ---- interaction, at both scales ------------------------------------------------------------

class CheckListInteraction : public testing::TestWithParam<int> {
protected:
    // The parameter is the resolution for both axes, and positions go through the scale so that
    // the same test bodies fit each run. Row 2 starts clear and the other two ticked. The spy is
    // attached last, so it records only what a test does.
    void SetUp() override {
        scale = ScreenScale(GetParam(), GetParam());
        owner.resize(scale.scaleX(150), scale.scaleY(120));
        owner.setFont(scale.dialogFont());
        list = new CheckListBoxEx(scale, &owner);
        list->setGeometry(0, 0, owner.width(), owner.height());
        for (const QString& name : {u"预订1"_s, u"预订2"_s, u"预订3"_s})
            list->addString(name);
        list->setCheck(2, 0);
        reports = std::make_unique<QSignalSpy>(list, &CheckListBoxEx::checkChanged);
        ASSERT_TRUE(showActive(owner));
    }

    // The (row, on) of every report so far.
    QList<QVariantList> reported() const { return *reports; }

    // Taken from the list's own geometry, in the viewport coordinates that the mouse events use.
    QPoint boxCentre(int row) const { return list->markRect(row).center(); }
    // 40 scaled units lies well to the right of the box, which ends at 14, and of the start of the
    // text at 16.
    QPoint textPoint(int row) const {
        const QRect r = list->visualRect(list->model()->index(row, 0));
        return {scale.scaleX(40), r.center().y()};
    }

    ScreenScale scale;
    QWidget owner;
    // Owned by the owner widget as its child, so it must not be deleted here. The spy, declared
    // after the owner, is destroyed before it.
    CheckListBoxEx* list = nullptr;
    std::unique_ptr<QSignalSpy> reports;
};

// Row 0 is selected first, so a selection that followed the clicks on rows 1 and 2 would be
// noticed. Row 1 goes from ticked to clear and row 2 the other way, which covers both values of
// the report.
TEST_P(CheckListInteraction, TapOnTheBoxTogglesReportsAndKeepsTheSelection) {
    list->setCurrentRow(0);
    // The report reaches a receiver before the click returns: the state it reads is the new one.
    std::vector<int> stateSeen;
    QObject::connect(list, &CheckListBoxEx::checkChanged, &owner,
                     [&](int row, bool) { stateSeen.push_back(list->check(row)); });

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, boxCentre(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, boxCentre(2));

    EXPECT_EQ(list->check(1), 0);
    EXPECT_EQ(list->check(2), 1);
    EXPECT_EQ(list->selectedRow(), 0);
    ASSERT_EQ(reports->size(), 2);
    EXPECT_EQ(reported()[0], (QVariantList{1, false}));
    EXPECT_EQ(reported()[1], (QVariantList{2, true}));
    EXPECT_EQ(stateSeen, (std::vector<int>{0, 1}));
}

// The second click lands one scaled unit from the left, just short of the box that starts at 2. It
// must select row 2 without toggling it.
TEST_P(CheckListInteraction, TapOnTheTextSelectsAndTogglesNothing) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, textPoint(1));
    // Just left of the box belongs to the row, not the box.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(scale.scaleX(1), textPoint(2).y()));

    EXPECT_EQ(list->selectedRow(), 2);
    EXPECT_EQ(list->check(1), 1);
    EXPECT_EQ(list->check(2), 0);
    EXPECT_TRUE(reports->isEmpty());
}

// The first click clears row 1 and sends the single report. If the second tap toggled as well, the
// state would be back at 1 with two reports.
TEST_P(CheckListInteraction, DoubleTapOnTheBoxTogglesOnceAndTheSecondTapSelects) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, boxCentre(1));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, boxCentre(1));
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, boxCentre(1));
    EXPECT_EQ(list->check(1), 0);
    EXPECT_EQ(reports->size(), 1);
    EXPECT_EQ(list->selectedRow(), 1);
}

// Row 1 starts ticked, so three toggles leave it clear. Space doesn't activate an item, which is
// why activated is expected twice for three keys.
TEST_P(CheckListInteraction, SpaceAndEnterToggleTheSelectedRowAndStillReachTheList) {
    QSignalSpy activated(list, &QAbstractItemView::activated);
    list->setFocus();
    list->setCurrentRow(1);

    QTest::keyClick(list, Qt::Key_Space);
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(list, Qt::Key_Enter);

    EXPECT_EQ(list->check(1), 0);
    ASSERT_EQ(reports->size(), 3);
    EXPECT_EQ(reported()[0], (QVariantList{1, false}));
    EXPECT_EQ(reported()[1], (QVariantList{1, true}));
    EXPECT_EQ(reported()[2], (QVariantList{1, false}));
    EXPECT_EQ(activated.size(), 2) << "Enter went on to the list";
}

TEST_P(CheckListInteraction, SpaceWithoutASelectedRowTogglesNothingButTheListSelectsItsCurrentRow) {
    list->setFocus();
    list->setCurrentRow(2);
    // Clearing through the selection model leaves the current row in place. That gives a current
    // row without a selected one, the state this test needs.
    list->selectionModel()->clearSelection();
    ASSERT_EQ(list->selectedRow(), -1);

    QTest::keyClick(list, Qt::Key_Space);

    EXPECT_TRUE(reports->isEmpty());
    EXPECT_EQ(list->check(2), 0);
    EXPECT_EQ(list->selectedRow(), 2) << "the key reached the list";
}

// The event filter records each paint event and adds up the painted regions, so both the number
// and the extent of repaints can be checked.
TEST_P(CheckListInteraction, SetCheckRepaintsOnlyTheBoxAndOnlyOnAChange) {
    struct PaintCounter final : QObject {
        QRegion painted;
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                ++paints;
                painted += static_cast<QPaintEvent*>(event)->region();
            }
            // Returning false lets the viewport go on to handle the event, so painting happens as
            // usual while it is counted.
            return false;
        }
    } counter;
    // Flushes paints still pending from showing the window, which would otherwise be counted
    // against setCheck.
    QApplication::processEvents();
    list->viewport()->installEventFilter(&counter);

    list->setCheck(0, 1);
    // Repaints are queued rather than done inside setCheck, so the count means something only
    // after events have been processed.
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 0) << "same state, no repaint";

    list->setCheck(0, 0);
    QApplication::processEvents();
    EXPECT_GE(counter.paints, 1);
    // The bounding rectangle of everything painted must fit in the box, so repainting the whole
    // row would fail.
    EXPECT_TRUE(QRegion(list->markRect(0)).contains(counter.painted.boundingRect()));
    EXPECT_TRUE(reports->isEmpty()) << "setCheck reports nothing";
}

// At 96 dpi the box covers x 2 to 13: column 1 is background, 2 and 13 are frame and 14 is
// background again. The text area starts at 2 + 12 + 2 = 16.
TEST_P(CheckListInteraction, BoxAndTextSitWhereTheScaleSaysAndShowTheState) {
    // A selected row would be drawn on the highlight colour, and the comparisons with the base
    // colour would fail.
    list->setCurrentRow(-1);
    list->clearSelection();
    QApplication::processEvents();
    const QImage image = renderWidget(*list);
    const QColor frame(28, 81, 128);
    const QColor base = list->palette().color(QPalette::Base);
    const QColor tick(33, 161, 33);

    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const QRect r = list->visualRect(list->model()->index(row, 0));
        const int boxLeft = scale.scaleX(2);
        const int boxSide = scale.scaleX(12);
        // The + 1 rounds an odd remainder up, placing the spare pixel above the box: a 17 pixel
        // row with a 12 pixel box has 3 above and 2 below.
        const int boxTop = r.top() + (r.height() - scale.scaleY(12) + 1) / 2;
        const int middle = boxTop + scale.scaleY(12) / 2;
        EXPECT_EQ(pixelAt(image, boxLeft - 1, middle), base);
        EXPECT_EQ(pixelAt(image, boxLeft, middle), frame);
        EXPECT_EQ(pixelAt(image, boxLeft + boxSide - 1, middle), frame);
        EXPECT_EQ(pixelAt(image, boxLeft + boxSide, middle), base);
        // Two pixels are cut from each side so that the frame stays out of the search for the tick
        // colour.
        const QRect inside(boxLeft + 2, boxTop + 2, boxSide - 4, scale.scaleY(12) - 4);
        EXPECT_EQ(countColour(image, inside, tick) > 0, list->check(row) == 1);

        // The text starts at scaleX(16) from the row's left edge, nothing between box and text.
        const int textLeft = scale.scaleX(2) + boxSide + scale.scaleX(2);
        // At 96 dpi this strip is the two columns 14 and 15, which must stay empty over the full
        // row height.
        EXPECT_FALSE(hasInk(image, QRect(boxLeft + boxSide, r.top(), textLeft - boxLeft - boxSide, r.height()), base));
        EXPECT_TRUE(hasInk(image, QRect(textLeft, r.top(), scale.scaleX(14), r.height()), base));
    }
}

// Runs each interaction test at normal and doubled resolution, with names ending in Dpi96 and
// Dpi192.
INSTANTIATE_TEST_SUITE_P(Dpi, CheckListInteraction, testing::Values(96, 192),
                         [](const auto& info) { return "Dpi" + std::to_string(info.param); });

// Doubling 96 dpi turns the 12 unit box into 24 pixels and its left margin of 2 into 4. The icons
// and the mark rectangle are checked separately because one is drawn into the other.
TEST(CheckListBoxExDrawing, BoxIs24PixelsAt192Dpi) {
    CheckListBoxEx list(ScreenScale(192, 192));
    EXPECT_EQ(list.tickedIcon().size(), QSize(24, 24));
    EXPECT_EQ(list.clearIcon().size(), QSize(24, 24));
    list.setFont(ScreenScale(192, 192).dialogFont());
    list.resize(200, 100);
    list.addString(u"x"_s);
    const QRect mark = list.markRect(0);
    EXPECT_EQ(mark.left(), 4);
    EXPECT_EQ(mark.width(), 24);
}

TEST(CheckListBoxExDrawing, AmpersandUnderlinesTheNextCharacterInsteadOfShowingItself) {
    const ScreenScale scale(96, 96);
    // Builds a fresh list of the same size and font for each text, so any difference between two
    // images comes from the text alone.
    const auto render = [&](const QString& text) {
        CheckListBoxEx list(scale);
        list.setFont(scale.dialogFont());
        list.resize(160, 40);
        list.addString(text);
        list.show();
        QApplication::processEvents();
        return renderWidget(list);
    };
    const QImage withPrefix = render(u"AB&CD"_s);
    const QImage plain = render(u"ABCD"_s);
    const QColor base = QApplication::palette().color(QPalette::Base);
    // Walks the columns from the right edge and returns the first with ink in its top 16 pixels,
    // or -1 if there is none. A drawn '&' would push the end of the text further right than in the
    // plain version.
    const auto rightmostInk = [&](const QImage& image) {
        for (int x = image.width() - 1; x >= 0; --x)
            if (hasInk(image, QRect(x, 0, 1, 16), base))
                return x;
        return -1;
    };
    EXPECT_EQ(rightmostInk(withPrefix), rightmostInk(plain)) << "no '&' glyph takes room";
    EXPECT_NE(withPrefix, plain) << "the C is underlined";
}

} // namespace
