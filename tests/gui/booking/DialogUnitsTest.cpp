#include "gui/booking/DialogUnits.h"

#include <gtest/gtest.h>

using namespace qarlin::gui;

namespace {

struct UnitCase {
    int baseX, baseY;
    int units;
    int x, y;
};

class DialogUnitConversion : public ::testing::TestWithParam<UnitCase> {};

TEST_P(DialogUnitConversion, RoundsLikeTheDialogManager) {
    const UnitCase& c = GetParam();
    const DialogUnits du(c.baseX, c.baseY);
    EXPECT_EQ(du.x(c.units), c.x);
    EXPECT_EQ(du.y(c.units), c.y);
}

INSTANTIATE_TEST_SUITE_P(Table, DialogUnitConversion,
                         ::testing::Values(UnitCase{6, 12, 156, 234, 234}, // the template at 宋体 9 pt, 96 dpi
                                           UnitCase{7, 14, 61, 107, 107},  // 106.75 and 106.75 round up
                                           UnitCase{7, 14, 75, 131, 131},  // 131.25 rounds down
                                           UnitCase{6, 12, 1, 2, 2},       // 1.5 rounds half up
                                           UnitCase{6, 12, -1, -2, -2},    // and away from zero
                                           UnitCase{13, 28, 0, 0, 0}));

TEST(DialogUnits, RectanglesMapTheirCornersSoNeighboursMeet) {
    const DialogUnits du(7, 14);
    // Two buttons 22 units wide, one unit apart: the first ends where the gap begins.
    const QRect first = du.rect(61, 58, 22, 13);
    const QRect second = du.rect(84, 58, 22, 13);
    EXPECT_EQ(first.left(), du.x(61));
    EXPECT_EQ(first.right() + 1, du.x(83));
    EXPECT_EQ(second.left(), du.x(84));
    EXPECT_EQ(first.bottom() + 1, du.y(71));
}

} // namespace
