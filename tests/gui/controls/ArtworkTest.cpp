/*
 * Checks the pictures supplied by Artwork and the helper that scales them. Image paths go to an
 * SVG renderer for validity and designed size, while icons are rasterized and examined pixel by
 * pixel for size and exact colours. Input that can't give a picture, such as an empty icon, a size
 * that isn't positive or a missing file, must give a null result.
 */
#include "gui/controls/Artwork.h"

#include <QPainter>
#include <QSvgRenderer>

#include <gtest/gtest.h>

using namespace qarlin::gui;

namespace {

// The size is read from the SVG itself, without rasterizing. A file that fails to load ends the
// test at the ASSERT, so the images after it are not examined in that run.
TEST(ArtworkTest, EveryImageIsThereAtItsDesignedSize) {
    struct Expected {
        QString path;
        QSize size;
    };
    // Icons and bitmaps are listed by hand, so a new one is checked only once it is added here.
    std::vector<Expected> all = {
        {Artwork::path(IconId::Program), {128, 128}},     {Artwork::path(IconId::MarkBooked), {14, 14}},
        {Artwork::path(IconId::MarkRule), {14, 14}},      {Artwork::path(IconId::MarkStarted), {14, 14}},
        {Artwork::path(IconId::BoxClear), {12, 12}},      {Artwork::path(IconId::BoxTicked), {12, 12}},
        {Artwork::path(IconId::PageTab), {120, 30}},      {Artwork::path(IconId::PageTabSelected), {122, 30}},
        {Artwork::path(BitmapId::WaitStripes), {189, 9}},
    };
    // The cast relies on the ToolBarImage values running from 0 to toolBarImageCount - 1 without
    // gaps.
    for (int i = 0; i < toolBarImageCount; ++i)
        all.push_back({Artwork::path(static_cast<ToolBarImage>(i)), {16, 16}});
    for (const Expected& image : all) {
        SCOPED_TRACE(image.path.toStdString());
        QSvgRenderer renderer(image.path);
        ASSERT_TRUE(renderer.isValid());
        EXPECT_EQ(renderer.defaultSize(), image.size);
    }
}

TEST(ArtworkTest, BoxImagesHaveTheFrameColourAndOnlyTheTickedOneATick) {
    const QColor frame(28, 81, 128);
    const QColor tick(33, 161, 33);
    // The designed size and its double, so both the unscaled and the enlarged drawing are covered.
    for (const int side : {12, 24}) {
        SCOPED_TRACE(side);
        const QImage clear = makeScaledIcon(Artwork::icon(IconId::BoxClear), side, side).toImage();
        const QImage ticked = makeScaledIcon(Artwork::icon(IconId::BoxTicked), side, side).toImage();
        ASSERT_EQ(clear.size(), QSize(side, side));
        ASSERT_EQ(ticked.size(), QSize(side, side));
        // Samples the middle of each edge; for side 12 these are (0,6), (11,6), (6,0) and (6,11).
        for (const QImage* image : {&clear, &ticked}) {
            EXPECT_EQ(QColor(image->pixel(0, side / 2)), frame);
            EXPECT_EQ(QColor(image->pixel(side - 1, side / 2)), frame);
            EXPECT_EQ(QColor(image->pixel(side / 2, 0)), frame);
            EXPECT_EQ(QColor(image->pixel(side / 2, side - 1)), frame);
        }
        int clearInk = 0;
        int tickInk = 0;
        // The two-pixel inset keeps the frame out of the counts: side 12 leaves 8 by 8 pixels,
        // side 24 leaves 20 by 20.
        for (int y = 2; y < side - 2; ++y) {
            for (int x = 2; x < side - 2; ++x) {
                clearInk += qAlpha(clear.pixel(x, y)) != 0 ? 1 : 0;
                const QColor c = QColor::fromRgba(ticked.pixel(x, y));
                // Counts only opaque pixels of the exact green. Blended pixels at the tick's edge
                // don't count, so the test asks for more than side / 2 rather than a fixed number.
                tickInk += c.alpha() == 255 && c.rgb() == tick.rgb() ? 1 : 0;
            }
        }
        EXPECT_EQ(clearInk, 0) << "the clear box is transparent inside";
        EXPECT_GT(tickInk, side / 2) << "the ticked box has a solid green tick";
    }
}

// QIcon by itself doesn't enlarge a raster pixmap, so the 28 by 28 raster case needs real
// stretching. The 7 by 21 case shows that the aspect ratio is not kept.
TEST(ArtworkTest, ScaledIconHasExactlyTheRequestedPixels) {
    QPixmap small(14, 14);
    small.fill(Qt::red);
    const QIcon raster(small);
    const QIcon vector = Artwork::icon(IconId::MarkBooked);
    struct Case {
        const QIcon* icon;
        QSize size;
    };
    const Case cases[] = {{&raster, {14, 14}}, {&raster, {28, 28}}, {&raster, {7, 21}},
                          {&vector, {14, 14}}, {&vector, {28, 28}}, {&vector, {18, 18}}};
    for (const Case& c : cases) {
        const QPixmap copy = makeScaledIcon(*c.icon, c.size.width(), c.size.height());
        EXPECT_EQ(copy.size(), c.size);
        // With a ratio of 1.0 the size is in device pixels, not in scaled logical units.
        EXPECT_EQ(copy.devicePixelRatio(), 1.0);
    }
    // A stretched raster icon keeps its colour all over.
    const QImage stretched = makeScaledIcon(raster, 28, 28).toImage();
    // Opposite corners would not be red if the small picture were merely centred on a larger
    // pixmap.
    EXPECT_EQ(QColor(stretched.pixel(0, 0)), QColor(Qt::red));
    EXPECT_EQ(QColor(stretched.pixel(27, 27)), QColor(Qt::red));
}

TEST(ArtworkTest, ScaledIconOfNothingIsNothing) {
    EXPECT_TRUE(makeScaledIcon(QIcon(), 14, 14).isNull());
    EXPECT_TRUE(makeScaledIcon(Artwork::icon(IconId::MarkRule), 0, 14).isNull());
    EXPECT_TRUE(makeScaledIcon(Artwork::icon(IconId::MarkRule), 14, -1).isNull());
}

// Doubles the designed 189 by 9 and scans row 9, near the middle. Both colours must fill over 100
// of the 378 columns, which leaves room for blended pixels between stripes.
TEST(ArtworkTest, RenderStretchesToTheGivenSize) {
    const QImage stripes = Artwork::render(Artwork::path(BitmapId::WaitStripes), {378, 18});
    ASSERT_EQ(stripes.size(), QSize(378, 18));
    const QColor orange(255, 126, 41);
    int orangePixels = 0;
    int whitePixels = 0;
    for (int x = 0; x < stripes.width(); ++x) {
        const QColor c(stripes.pixel(x, 9));
        orangePixels += c == orange ? 1 : 0;
        whitePixels += c == QColor(Qt::white) ? 1 : 0;
    }
    EXPECT_GT(orangePixels, 100);
    EXPECT_GT(whitePixels, 100);
    EXPECT_TRUE(Artwork::render(QStringLiteral("/no/such/file.svg"), {10, 10}).isNull());
}

} // namespace
