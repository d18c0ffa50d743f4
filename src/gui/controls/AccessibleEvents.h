#pragma once

#include <QAccessible>

class QObject;

namespace qarlin::gui {

// Tells the accessibility bridge about a change of a control or of one of its rows (`child`, -1:
// the control itself) that Qt does not raise by itself: a row whose text changed, a check mark set,
// a row chosen again by a command. Raised whether or not a bridge is active: QAccessible hands
// them to the bridge (or an installed update handler) and drops them otherwise; these changes are
// few, so the interface lookup costs nothing that shows.
void announceChange(QObject* control, QAccessible::Event type, int child);
void announceStateChange(QObject* control, const QAccessible::State& changed, int child);

} // namespace qarlin::gui
