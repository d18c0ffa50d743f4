#pragma once

namespace qarlin::gui {

// What an update run does first: download and install the week (1 in the design's numbering),
// or only reload the installed one (0). The order matters: a download covers a reload.
enum class UpdateMode { ReloadOnly = 0, Download = 1 };

} // namespace qarlin::gui
