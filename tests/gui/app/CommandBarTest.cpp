/*
 * Checks that the command bar's popup menu and its image buttons are two views of one set of
 * actions. The fixture builds a window, the actions and a bar over them, and each test then
 * compares what the bar shows with what the actions hold. The tests cover the menu's order, the
 * buttons' look and texts, and the path of a click from a button to the triggered signal. The
 * whole set runs once for each screen scale listed at the end.
 */
#include "gui/app/CommandBar.h"
#include "gui/app/CommandActions.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace qarlin::gui;

namespace {

// A menu as text lines: an item's text, "-" for a separator, "name>" for a sub-menu.
QStringList menuLines(const QMenu& menu) {
    QStringList lines;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator())
            lines << u"-"_s;
        else if (action->menu() != nullptr)
            lines << action->text() + u">"_s;
        else
            lines << action->text();
    }
    return lines;
}

class CommandBarTest : public testing::TestWithParam<int> {
protected:
    // Members initialise in the order declared, and the bar's initialiser uses the scale, the
    // window and the actions, so it has to stay last.
    ScreenScale scale{GetParam(), GetParam()};
    QMainWindow window;
    CommandActions* actions = new CommandActions(&window);
    CommandBar* bar = new CommandBar(*actions, scale, &window);
};

TEST_P(CommandBarTest, PopupMenuHoldsTheItemsInOrder) {
    ASSERT_NE(bar->popupMenu(), nullptr);
    EXPECT_EQ(bar->menuButton()->text(), u"选单"_s);
    EXPECT_EQ(bar->menuButton()->menu(), bar->popupMenu());
    EXPECT_EQ(menuLines(*bar->popupMenu()), (QStringList{u"保存"_s, u"-"_s, u"节目>"_s, u"-"_s, u"更新节目表"_s, u"-"_s,
                                                         u"帮助"_s, u"关于..."_s, u"-"_s, u"退出"_s}));
    // Separators count as actions too: 保存 is at 0, a separator at 1 and the 节目 sub-menu at 2.
    const QMenu* programmes = bar->popupMenu()->actions().at(2)->menu();
    ASSERT_NE(programmes, nullptr);
    EXPECT_EQ(menuLines(*programmes), (QStringList{u"预订"_s, u"取消预订"_s, u"上一个预订"_s, u"下一个预订"_s,
                                                   u"当前节目"_s, u"正在播出"_s, u"节目表格"_s}));
}

TEST_P(CommandBarTest, SevenImageButtonsAfterTheMenuButton) {
    struct Expected {
        Command command;
        QString text;
    };
    const std::vector<Expected> expected{{Command::Save, u"保存"_s},
                                         {Command::Book, u"预订"_s},
                                         {Command::Unbook, u"取消预订"_s},
                                         {Command::PreviousBooking, u"上一个预订"_s},
                                         {Command::NextBooking, u"下一个预订"_s},
                                         {Command::CurrentProgramme, u"当前节目"_s},
                                         {Command::Help, u"帮助"_s}};
    const QList<QAction*> items = bar->actions();
    // Eight items are the menu button's own plus the seven in the table.
    ASSERT_EQ(items.size(), 8);
    EXPECT_EQ(bar->widgetForAction(items.first()), bar->menuButton());
    EXPECT_EQ(bar->iconSize(), QSize(scale.scaleX(16), scale.scaleY(16)));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].text.toStdString());
        // The table leaves out the menu button, so entry 0 belongs to toolbar item 1 and entry 6
        // to item 7.
        QAction* action = items.at(static_cast<int>(i) + 1);
        EXPECT_EQ(action, actions->action(expected[i].command));
        QToolButton* button = bar->button(expected[i].command);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(bar->widgetForAction(action), button);
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_EQ(button->toolTip(), expected[i].text);
        EXPECT_EQ(button->accessibleName(), expected[i].text);
    }
    // 更新节目表 is offered in the menu only, and asking for its button gives null.
    EXPECT_EQ(bar->button(Command::UpdateListings), nullptr);
}

TEST_P(CommandBarTest, ButtonAndMenuItemShareOneEnabledStateAndCommand) {
    QSignalSpy triggered(actions, &CommandActions::triggered);
    // The bar joins a shown window first, so that the simulated clicks land on visible buttons.
    window.addToolBar(Qt::BottomToolBarArea, bar);
    window.show();
    QTest::mouseClick(bar->button(Command::NextBooking), Qt::LeftButton);
    ASSERT_EQ(triggered.count(), 1);
    EXPECT_EQ(triggered.at(0).at(0).value<Command>(), Command::NextBooking);

    // Only the action is changed here; the button and the menu item must both follow it.
    actions->action(Command::Book)->setEnabled(false);
    EXPECT_FALSE(bar->button(Command::Book)->isEnabled());
    const QMenu* programmes = bar->popupMenu()->actions().at(2)->menu();
    EXPECT_FALSE(programmes->actions().at(0)->isEnabled());
    // A click on the disabled button must emit nothing, so the count stays at the 1 left by the
    // earlier click.
    QTest::mouseClick(bar->button(Command::Book), Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Dpi, CommandBarTest, testing::Values(96, 192));

} // namespace
