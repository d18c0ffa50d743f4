/*
 * Assembles the bottom bar from the shared actions: first the menu button with its pop-up, then
 * one button per entry of commandBarButtons. Triggers go through the actions, so the bar handles
 * no clicks itself. Buttons are found again by object name.
 */
#include "gui/app/CommandBar.h"

#include "gui/app/CommandActions.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace qarlin::gui {

CommandBar::CommandBar(const CommandActions& actions, const ScreenScale& scale, QWidget* parent) : QToolBar(parent) {
    setObjectName(u"CommandBar"_s);
    setMovable(false);
    setFloatable(false);
    setAllowedAreas(Qt::BottomToolBarArea);
    // The frame cannot lose its only menu through the tool bars' context menu.
    toggleViewAction()->setEnabled(false);
    toggleViewAction()->setVisible(false);
    setIconSize(QSize(scale.scaleX(16), scale.scaleY(16)));
    setToolButtonStyle(Qt::ToolButtonIconOnly);

    m_popup = new QMenu(this);
    m_popup->setObjectName(u"PopupMenu"_s);
    actions.fillPopupMenu(*m_popup);
    m_menuButton = new QToolButton(this);
    m_menuButton->setObjectName(u"MenuButton"_s);
    m_menuButton->setText(QString::fromUtf16(menuButtonText));
    m_menuButton->setAccessibleName(QString::fromUtf16(menuButtonText));
    m_menuButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // A press opens the menu at once; the button has no action of its own.
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setMenu(m_popup);
    addWidget(m_menuButton);

    for (Command command : commandBarButtons) {
        QAction* action = actions.action(command);
        addAction(action);
        // addAction makes the tool button itself, so it must be fetched afterwards to be named.
        QWidget* widget = widgetForAction(action);
        // button() looks up this same name, so both must change together: Book, 103, becomes
        // "command-103".
        widget->setObjectName(u"command-"_s + QString::number(static_cast<int>(command)));
        widget->setAccessibleName(commandText(command));
    }
}

CommandBar::~CommandBar() = default;

QToolButton* CommandBar::button(Command command) const {
    // A command without a bar button, such as Exit, matches no name and gives nullptr.
    return findChild<QToolButton*>(u"command-"_s + QString::number(static_cast<int>(command)),
                                   Qt::FindDirectChildrenOnly);
}

} // namespace qarlin::gui
