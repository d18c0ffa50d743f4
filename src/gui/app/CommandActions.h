#pragma once

#include "gui/app/Commands.h"

#include <QObject>

#include <map>

class QAction;
class QMenu;

namespace qarlin::gui {

// One QAction per command of the menu and the command bar, shared by the pop-up menu item and
// the bar button of the same command, so an enabled state reaches both at once.
class CommandActions final : public QObject {
    Q_OBJECT

public:
    explicit CommandActions(QObject* parent = nullptr);
    ~CommandActions() override;

    // The action of `command`; nullptr for one that no menu item or button carries (SaveAlias).
    QAction* action(Command command) const;

    // The pop-up menu behind "选单": 保存; —; 节目 (预订, 取消预订, 上一个预订, 下一个预订,
    // 当前节目, 正在播出 F5, 节目表格 F6); —; 更新节目表; —; 帮助, 关于...; —; 退出.
    void fillPopupMenu(QMenu& menu) const;

Q_SIGNALS:
    void triggered(qarlin::gui::Command command);

private:
    std::map<Command, QAction*> m_actions;
};

} // namespace qarlin::gui
