/*
 * Checks icons by their rendered pixels, first for an icon engine that puts off building its icon,
 * then for the application-wide style that supplies toolbar extension arrows. The style test
 * installs into the running QApplication, takes its expected images from a separate instance of
 * the base style, and ends with a real overflowing toolbar.
 */
#include "gui/app/ToolBarExtensionStyle.h"
#include "gui/app/DeferredIconEngine.h"

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QPixmap>
#include <QStyleFactory>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace qarlin::gui;

namespace {

// The fixed pixel ratio and single format matter because QImage equality also compares size and
// format.
QImage imageOf(const QIcon& icon, QSize size) {
    return icon.pixmap(size, 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST(DeferredIconEngineTest, MakesTheIconOnFirstUseOnceForAllCopies) {
    int made = 0;
    QPixmap red(8, 8);
    red.fill(Qt::red);
    const QIcon icon(new DeferredIconEngine([&] {
        ++made;
        return QIcon(red);
    }));
    // Copies of a QIcon share one engine, so measuring through the copy and then drawing through
    // the original must leave the count at 1.
    const QIcon copy = icon;
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(made, 0) << "nothing is made before the icon is drawn or measured";
    EXPECT_EQ(copy.actualSize(QSize(8, 8)), QSize(8, 8));
    EXPECT_EQ(imageOf(icon, QSize(8, 8)), red.toImage().convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(made, 1);
}

TEST(ToolBarExtensionStyleTest, TheExtensionArrowIsTheBaseStylesOwn) {
    ToolBarExtensionStyle::install();
    const auto* style = qobject_cast<const ToolBarExtensionStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr);
    ToolBarExtensionStyle::install(); // once per process: the style in use stays
    EXPECT_EQ(QApplication::style(), style);

    // Created by name, this instance does not pass through the installed style; the caller owns
    // it.
    const std::unique_ptr<QStyle> base(QStyleFactory::create(style->baseStyle()->name()));
    ASSERT_NE(base, nullptr);
    for (const QStyle::StandardPixmap arrow :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        SCOPED_TRACE(static_cast<int>(arrow));
        const QImage expected = imageOf(base->standardIcon(arrow), QSize(16, 16));
        // Two null images compare equal, so a missing arrow would otherwise pass.
        ASSERT_FALSE(expected.isNull());
        EXPECT_EQ(imageOf(style->standardIcon(arrow), QSize(16, 16)), expected);
    }
    // Any other icon comes from the base style unchanged.
    EXPECT_EQ(imageOf(style->standardIcon(QStyle::SP_DialogOkButton), QSize(16, 16)),
              imageOf(base->standardIcon(QStyle::SP_DialogOkButton), QSize(16, 16)));

    // A bar too narrow for its buttons shows its extension button with the arrow.
    QMainWindow window;
    auto* bar = new QToolBar(&window);
    for (int i = 0; i < 12; ++i)
        bar->addAction(u"command %1"_s.arg(i));
    // The bottom area lays the bar out horizontally, hence the horizontal arrow expected below.
    window.addToolBar(Qt::BottomToolBarArea, bar);
    window.resize(80, 80);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto* extension = bar->findChild<QToolButton*>(u"qt_toolbar_ext_button"_s);
    ASSERT_NE(extension, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return extension->isVisible(); }));
    EXPECT_EQ(imageOf(extension->icon(), QSize(16, 16)),
              imageOf(base->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton), QSize(16, 16)));
}
