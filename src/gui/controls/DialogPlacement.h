#pragma once

class QWidget;

namespace qarlin::gui {

// Moves the top-level `dialog` so that it is centred over `owner` (over the work area of the
// owner's screen when the owner is missing or hidden), kept inside that work area.
void centreOverOwner(QWidget& dialog, const QWidget* owner);

} // namespace qarlin::gui
