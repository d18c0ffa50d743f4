/*
 * Wraps the base style and, for the two tool bar extension arrows, returns an icon whose engine
 * asks the base style for the real one later; other icons come from the base style directly.
 */
#include "gui/app/ToolBarExtensionStyle.h"

#include "gui/app/DeferredIconEngine.h"

#include <QApplication>
#include <QPointer>
#include <QStyleOption>

#include <memory>

namespace qarlin::gui {

ToolBarExtensionStyle::ToolBarExtensionStyle(const QString& baseKey) : QProxyStyle(baseKey) {}

void ToolBarExtensionStyle::install() {
    if (qobject_cast<ToolBarExtensionStyle*>(QApplication::style()) != nullptr)
        return;
    // setStyle() takes ownership and deletes the style before it, so the proxy builds its own base
    // from the name.
    QApplication::setStyle(new ToolBarExtensionStyle(QApplication::style()->name()));
}

QIcon ToolBarExtensionStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                          const QWidget* widget) const {
    if (icon != SP_ToolBarHorizontalExtensionButton && icon != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(icon, option, widget);
    // The base style's own arrow, as it would have made it then.
    std::shared_ptr<QStyleOption> copied;
    // The caller's option may be gone when the arrow is drawn, so its QStyleOption part is copied.
    if (option != nullptr)
        copied = std::make_shared<QStyleOption>(*option);
    return QIcon(new DeferredIconEngine(
        [base = QPointer<QStyle>(baseStyle()), icon, copied, owner = QPointer<const QWidget>(widget)] {
            return base.isNull() ? QIcon() : base->standardIcon(icon, copied.get(), owner.data());
        }));
}

} // namespace qarlin::gui
