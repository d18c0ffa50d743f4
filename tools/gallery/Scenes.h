#pragma once

// The gallery's scenes of whole screens, one source file each; main() calls every one per scale.
#include "Gallery.h"

namespace qarlin::gui::gallery {

// The main frame with both pages over a sample week, and its pop-up menu (MainFrameScenes.cpp).
void renderMainFrame(Gallery& gallery, const ScreenScale& scale);

} // namespace qarlin::gui::gallery
