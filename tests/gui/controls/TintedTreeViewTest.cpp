/*
 * Renders tree widgets to images and counts or compares their pixels to see where the tint shows.
 * An empty tree, whether made tinted or given the tint by attach(), must be one flat colour. For a
 * filled tree, two copies of TreeScene are drawn, one plain and one tinted, and compared position
 * by position, so both need the same size, items, selection and focus.
 */
#include "gui/controls/TintedTreeView.h"

#include "gui/probe/WidgetProbe.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace qarlin::gui;
using namespace qarlin::test;

namespace {

// Works by subtraction, so 0 means that no pixel of the image differs from the colour, not even
// slightly.
int pixelsOtherThan(const QImage& image, const QColor& colour) {
    return image.width() * image.height() - countColour(image, image.rect(), colour);
}

TEST(TintedTreeViewTest, EmptyTreeIsPlainTint) {
    QWidget page;
    page.resize(200, 150);
    auto* tree = new TintedTreeView(&page);
    tree->setHeaderHidden(true);
    tree->setGeometry(0, 0, 200, 150);
    auto* attached = new QTreeWidget(&page);
    attached->setHeaderHidden(true);
    attached->setGeometry(0, 0, 200, 150);
    ASSERT_TRUE(TintedTreeView::attach(attached));
    EXPECT_FALSE(TintedTreeView::attach(nullptr));
    ASSERT_TRUE(showActive(page));

    for (QTreeView* view : {static_cast<QTreeView*>(tree), static_cast<QTreeView*>(attached)}) {
        const QImage image = renderWidget(*view->viewport());
        EXPECT_EQ(pixelsOtherThan(image, TintedTreeView::tint), 0);
    }
}

// The same small tree, tinted or not, with its second channel selected.
struct TreeScene {
    explicit TreeScene(bool tinted) {
        page.resize(200, 150);
        // The page owns the tree through Qt's parenting and the tree owns its items, so the raw
        // pointers below stay valid as long as the scene and need no delete.
        tree = tinted ? new TintedTreeView(&page) : new QTreeWidget(&page);
        tree->setHeaderHidden(true);
        tree->setGeometry(0, 0, 200, 150);
        group = new QTreeWidgetItem(tree, QStringList{u"央视"_s});
        new QTreeWidgetItem(group, QStringList{u"CCTV-1"_s});
        selected = new QTreeWidgetItem(group, QStringList{u"CCTV-2"_s});
        new QTreeWidgetItem(tree, QStringList{u"北京"_s});
        group->setExpanded(true);
        tree->setCurrentItem(selected);
    }

    QWidget page;
    QTreeWidget* tree = nullptr;
    QTreeWidgetItem* group = nullptr;
    QTreeWidgetItem* selected = nullptr;
};

TEST(TintedTreeViewTest, OnlyTheWindowColourTakesTheTint) {
    TreeScene plainScene(false);
    TreeScene tintedScene(true);
    ASSERT_TRUE(showActive(plainScene.page));
    // One window is active at a time, and a selection may be drawn differently in an inactive one.
    // So the plain scene is focused and rendered before the tinted one is activated.
    plainScene.tree->setFocus();
    const QImage plain = renderWidget(*plainScene.tree->viewport());
    ASSERT_TRUE(showActive(tintedScene.page));
    tintedScene.tree->setFocus();
    const QImage tinted = renderWidget(*tintedScene.tree->viewport());
    ASSERT_EQ(plain.size(), tinted.size());

    const QColor window = plainScene.tree->palette().color(QPalette::Base);
    const QColor text = plainScene.tree->palette().color(QPalette::Text);
    const QRect selectedRow = tintedScene.tree->visualItemRect(tintedScene.selected);
    ASSERT_EQ(selectedRow, plainScene.tree->visualItemRect(plainScene.selected));
    int tintedPixels = 0;
    int textPixels = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            const QColor before(plain.pixel(x, y));
            const QColor after(tinted.pixel(x, y));
            // Tested first, since a pixel in this row that happened to equal the window colour
            // would otherwise be expected to turn into the tint. Outside the row, blended glyph
            // edges match neither colour and go unchecked.
            if (selectedRow.contains(x, y)) {
                ASSERT_EQ(after, before) << "selection untouched at " << x << "," << y;
            } else if (before == window) {
                ASSERT_EQ(after, TintedTreeView::tint) << x << "," << y;
                ++tintedPixels;
            } else if (before == text) {
                ASSERT_EQ(after, text) << "text colour kept at " << x << "," << y;
                ++textPixels;
            }
        }
    }
    // Without these two counts the loop would also pass on an image where no pixel matched either
    // colour.
    EXPECT_GT(tintedPixels, plain.width() * plain.height() / 2);
    EXPECT_GT(textPixels, 0);
}

} // namespace
