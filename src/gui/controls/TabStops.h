#pragma once

class QWidget;

namespace qarlin::gui {

// The first widget below `holder` in the focus chain that takes the focus by Tab and is shown and
// enabled; null when there is none. Pages and containers hand their focus on to it.
QWidget* firstTabStopWithin(const QWidget& holder);

} // namespace qarlin::gui
