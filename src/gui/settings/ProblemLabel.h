#pragma once

class QLabel;
class QWidget;

namespace qarlin::gui {

// The line under a settings form that says, in red, why a value was not taken (empty until then).
QLabel* makeProblemLabel(QWidget* parent);

} // namespace qarlin::gui
