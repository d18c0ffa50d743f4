/*
 * Goes once round the focus chain, a ring through the whole window, starting after the holder.
 */
#include "gui/controls/TabStops.h"

#include <QWidget>

namespace qarlin::gui {

QWidget* firstTabStopWithin(const QWidget& holder) {
    for (QWidget* next = holder.nextInFocusChain(); next != nullptr && next != &holder;
         next = next->nextInFocusChain()) {
        // isVisibleTo() also accepts widgets while the holder itself is still hidden.
        if (holder.isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) != 0 && next->isVisibleTo(&holder) &&
            next->isEnabled())
            return next;
    }
    return nullptr;
}

} // namespace qarlin::gui
