/*
 * Centres a dialog by its outer frame, title bar included, then clamps it to the work area. The
 * owner's screen supplies that area even when the owner is hidden and only its position is
 * ignored.
 */
#include "gui/controls/DialogPlacement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace qarlin::gui {

namespace {

QRect workArea(const QWidget& dialog, const QWidget* owner) {
    const QScreen* screen = owner != nullptr ? owner->screen() : dialog.screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

} // namespace

void centreOverOwner(QWidget& dialog, const QWidget* owner) {
    const QRect area = workArea(dialog, owner);
    const bool overOwner = owner != nullptr && owner->isVisible();
    const QPoint centre = overOwner ? owner->window()->frameGeometry().center() : area.center();
    QRect placed(QPoint(), dialog.frameGeometry().size());
    placed.moveCenter(centre);
    // In an area from 0 to 1919, a dialog 400 wide gets a left edge of at most 1520. One 2000 wide
    // has the limit -80, which the outer max raises to 0.
    if (area.isValid()) {
        // Kept inside the work area; a dialog larger than it keeps its top left corner visible.
        placed.moveLeft(std::max(area.left(), std::min(placed.left(), area.right() - placed.width() + 1)));
        placed.moveTop(std::max(area.top(), std::min(placed.top(), area.bottom() - placed.height() + 1)));
    }
    dialog.move(placed.topLeft());
}

} // namespace qarlin::gui
