#pragma once

#include "gui/app/Commands.h"
#include "gui/controls/ScreenScale.h"

#include <QToolBar>

class QMenu;
class QToolButton;

namespace qarlin::gui {

class CommandActions;

// The bar along the frame's bottom edge: the "选单" button with the pop-up menu, then the seven
// command buttons with their 16 × 16 (scaled) images; each button's text is its tool tip and
// accessible name.
class CommandBar final : public QToolBar {
    Q_OBJECT

public:
    CommandBar(const CommandActions& actions, const ScreenScale& scale, QWidget* parent = nullptr);
    ~CommandBar() override;

    QToolButton* menuButton() const { return m_menuButton; }
    QMenu* popupMenu() const { return m_popup; }
    // The bar button of `command`; nullptr for a command without one.
    QToolButton* button(Command command) const;

private:
    QToolButton* m_menuButton = nullptr;
    QMenu* m_popup = nullptr;
};

} // namespace qarlin::gui
