/*
 * Checks a frame widget that holds one child: the child stays one pixel inside the edges, the
 * frame is painted around it, focus given to the container goes on to a widget inside it, and a
 * list's toggle requests stop there. The tests put the container on a MessageRecorder page and
 * show that page before they look at focus, geometry or pixels. Widgets made with new belong to
 * their Qt parents, so the page on the stack deletes them at the end.
 */
#include "gui/controls/ContainerWindow.h"

#include "gui/preview/ProgramListBox.h"
#include "gui/probe/MessageRecorder.h"
#include "gui/probe/WidgetProbe.h"

#include "support/ManualClock.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace qarlin;
using namespace qarlin::gui;
using namespace qarlin::test;

namespace {

TEST(ContainerWindowTest, KeepsItsChildInsideTheFrame) {
    // {3, 3} is the tightest case, as 3 - 2 leaves a child of 1 by 1. Going from {100, 60} to {37,
    // 200} shrinks one side while the other grows.
    const QSize sizes[] = {{100, 60}, {37, 200}, {3, 3}, {250, 90}};
    MessageRecorder page;
    page.resize(300, 300);
    auto* container = new ContainerWindow(&page);
    container->resize(80, 40);
    auto* child = new QWidget(container);
    ASSERT_TRUE(showActive(page));
    EXPECT_EQ(container->child(), child);
    // 80 by 40 less one pixel on each side gives 78 by 38. The test makes no resize call after
    // creating the child, so the container has to place it unasked.
    EXPECT_EQ(child->geometry(), QRect(1, 1, 78, 38)) << "placed when it arrived";
    for (const QSize size : sizes) {
        container->resize(size);
        EXPECT_EQ(child->geometry(), QRect(1, 1, size.width() - 2, size.height() - 2));
    }
}

TEST(ContainerWindowTest, PaintsTheFrameAroundTheChild) {
    MessageRecorder page;
    page.resize(200, 120);
    auto* container = new ContainerWindow(&page);
    container->setGeometry(10, 10, 150, 90);
    auto* child = new QWidget(container);
    child->setAutoFillBackground(true);
    QPalette palette = child->palette();
    palette.setColor(QPalette::Window, Qt::green);
    child->setPalette(palette);
    ASSERT_TRUE(showActive(page));

    const QImage image = renderWidget(*container);
    const QColor frame = ContainerWindow::frameColor;
    const QColor green(Qt::green);
    // Samples run from 0 to 147 in steps of 7. At x = 0 rows 1 and 88 still belong to the left
    // frame column, hence the condition; 147 stops short of the right one at 149.
    for (int x = 0; x < 150; x += 7) {
        EXPECT_EQ(pixelAt(image, x, 0), frame);
        EXPECT_EQ(pixelAt(image, x, 89), frame);
        EXPECT_EQ(pixelAt(image, x, 1), x == 0 ? frame : green);
        EXPECT_EQ(pixelAt(image, x, 88), x == 0 ? frame : green);
    }
    for (int y = 0; y < 90; y += 7) {
        EXPECT_EQ(pixelAt(image, 0, y), frame);
        EXPECT_EQ(pixelAt(image, 149, y), frame);
        EXPECT_EQ(pixelAt(image, 1, y), y == 0 ? frame : green);
        EXPECT_EQ(pixelAt(image, 148, y), y == 0 ? frame : green);
    }
}

TEST(ContainerWindowTest, PassesTheFocusToItsFirstTabStop) {
    MessageRecorder page;
    page.resize(200, 120);
    auto* before = new QLineEdit(&page);
    auto* container = new ContainerWindow(&page);
    container->setGeometry(10, 40, 150, 70);
    // A QLabel accepts no focus by default, so handing the focus to the first child instead of the
    // first tab stop would fail here.
    new QLabel(u"no focus"_s, container);
    auto* edit = new QLineEdit(container);
    ASSERT_TRUE(showActive(page));
    before->setFocus();

    container->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(edit->hasFocus());
}

TEST(ContainerWindowTest, KeepsTheListsToggleRequestToItself) {
    ManualClock clock("Asia/Shanghai", u"2011-04-13 12:00"_s);
    MessageRecorder page;
    page.resize(200, 120);
    auto* container = new ContainerWindow(&page);
    container->setGeometry(0, 0, 200, 120);
    auto* list = new ProgramListBox(clock, ScreenScale(96, 96), container);
    list->addEntry(makeEntry(u"19:00"_s, u"新闻联播"_s, u"CCTV-1"_s));
    list->setCurrentSelection(0);
    ASSERT_TRUE(showActive(page));
    container->setFocus();
    ASSERT_TRUE(list->hasFocus());

    QSignalSpy toggles(list, &ProgramListBox::toggleRequested);
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(list, Qt::Key_Space);
    // Several rounds give a posted event that posts another one time to arrive, so a late message
    // would still be recorded.
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
    EXPECT_EQ(toggles.size(), 2) << "the list asked";
    EXPECT_TRUE(page.messages.empty()) << "and nothing reached the page";
}

} // namespace
