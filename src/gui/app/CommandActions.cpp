#include "gui/app/CommandActions.h"

#include "gui/controls/Artwork.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

namespace qarlin::gui {

CommandActions::CommandActions(QObject* parent) : QObject(parent) {
    for (Command command : {Command::Save, Command::Book, Command::Unbook, Command::PreviousBooking,
                            Command::NextBooking, Command::CurrentProgramme, Command::OnNow, Command::ProgrammeGrid,
                            Command::UpdateListings, Command::Help, Command::About, Command::Exit}) {
        auto* action = new QAction(commandText(command), this);
        action->setObjectName(QString::number(static_cast<int>(command)));
        action->setToolTip(commandText(command));
        // The menu item shows its key; the frame's accelerators carry it out. As a shortcut of its
        // own it acts only where the action's widget (an open menu) has the focus.
        action->setShortcut(QKeySequence(commandKey(command)));
        action->setShortcutContext(Qt::WidgetShortcut);
        connect(action, &QAction::triggered, this, [this, command] { Q_EMIT triggered(command); });
        m_actions.emplace(command, action);
    }
    // The menu shows the window's key beside its item; the frame's key filter runs it, and as a
    // widget shortcut of the action only the open menu itself would take it.
    for (const Accelerator& accelerator : frameAccelerators)
        if (accelerator.command == Command::ProgrammeGrid) {
            QAction* grid = m_actions.at(accelerator.command);
            grid->setShortcut(QKeySequence(accelerator.keys));
            grid->setShortcutContext(Qt::WidgetShortcut);
        }
    for (std::size_t i = 0; i < commandBarButtons.size(); ++i) {
        QAction* bar = m_actions.at(commandBarButtons[i]);
        bar->setIcon(Artwork::icon(static_cast<ToolBarImage>(i)));
        bar->setIconVisibleInMenu(false);
    }
}

CommandActions::~CommandActions() = default;

QAction* CommandActions::action(Command command) const {
    const auto found = m_actions.find(command);
    return found == m_actions.end() ? nullptr : found->second;
}

void CommandActions::fillPopupMenu(QMenu& menu) const {
    menu.addAction(action(Command::Save));
    menu.addSeparator();
    QMenu* programmes = menu.addMenu(QString::fromUtf16(programmeMenuText));
    programmes->setObjectName(QString::fromUtf16(programmeMenuText));
    // The windows over all channels come after 当前节目.
    for (Command command : {Command::Book, Command::Unbook, Command::PreviousBooking, Command::NextBooking,
                            Command::CurrentProgramme, Command::OnNow, Command::ProgrammeGrid})
        programmes->addAction(action(command));
    menu.addSeparator();
    menu.addAction(action(Command::UpdateListings));
    menu.addSeparator();
    menu.addAction(action(Command::Help));
    menu.addAction(action(Command::About));
    menu.addSeparator();
    menu.addAction(action(Command::Exit));
}

} // namespace qarlin::gui
