/*
 * Builds each accessibility event on the stack and delivers it before returning, which works
 * because QAccessible::updateAccessibility does not take ownership of the pointer.
 */
#include "gui/controls/AccessibleEvents.h"

namespace qarlin::gui {

void announceChange(QObject* control, QAccessible::Event type, int child) {
    QAccessibleEvent event(control, type);
    event.setChild(child);
    QAccessible::updateAccessibility(&event);
}

void announceStateChange(QObject* control, const QAccessible::State& changed, int child) {
    QAccessibleStateChangeEvent event(control, changed);
    event.setChild(child);
    QAccessible::updateAccessibility(&event);
}

} // namespace qarlin::gui
