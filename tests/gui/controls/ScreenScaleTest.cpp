/*
 * Checks how ScreenScale converts lengths and font sizes from 96 dpi units to a given dpi, with
 * the two axes handled separately.
 */
#include "gui/controls/ScreenScale.h"

#include <QFontInfo>

#include <gtest/gtest.h>

using qarlin::gui::ScreenScale;

namespace {

// Two rows show the rounding: 5 at 144 dpi is (720 + 48) / 96 = 8, and 1 at 47 dpi is 95 / 96 = 0.
struct ScaleCase {
    int n;
    int dpi;
    int expected;
};

// Hand-computed: sign(n) × ((|n| × dpi + 48) / 96) with integer division.
constexpr ScaleCase scaleCases[] = {
    {0, 96, 0},    {1, 96, 1},  {12, 96, 12}, {12, 192, 24}, {14, 120, 18}, {1, 131, 1},
    {1, 144, 2},   {3, 128, 4}, {5, 144, 8},  {-5, 144, -8}, {-1, 96, -1},  {118, 192, 236},
    {28, 120, 35}, {2, 72, 2},  {1, 48, 1},   {1, 47, 0},    {-1, 47, 0},   {86, 144, 129},
};

TEST(ScreenScaleTest, ScalesWithTheIntegerRuleOnBothAxes) {
    for (const ScaleCase& c : scaleCases) {
        SCOPED_TRACE(testing::Message() << "n=" << c.n << " dpi=" << c.dpi);
        EXPECT_EQ(ScreenScale::scale(c.n, c.dpi), c.expected);
        // The other axis stays at 96, so reading the wrong one would return n unscaled.
        EXPECT_EQ(ScreenScale(c.dpi, 96).scaleX(c.n), c.expected);
        EXPECT_EQ(ScreenScale(96, c.dpi).scaleY(c.n), c.expected);
    }
}

TEST(ScreenScaleTest, ReadsTheLogicalDpiOfTheScreen) {
    // The offscreen screen reports 96 logical and 100 physical dots per inch.
    EXPECT_EQ(ScreenScale::screen(), ScreenScale(96, 96));
}

TEST(ScreenScaleTest, DialogFontGrowsWithTheVerticalDpi) {
    EXPECT_EQ(ScreenScale(96, 96).dialogFont().pixelSize(), 12);
    EXPECT_EQ(ScreenScale(192, 192).dialogFont().pixelSize(), 24);
    // 9 points at 120 dpi are 9 × 120 / 72 = 15 pixels; the horizontal 96 would give 12.
    EXPECT_EQ(ScreenScale(96, 120).dialogFont(9).pixelSize(), 15);
    // Some installed face covers the CJK labels.
    EXPECT_FALSE(QFontInfo(ScreenScale().dialogFont()).family().isEmpty());
}

} // namespace
