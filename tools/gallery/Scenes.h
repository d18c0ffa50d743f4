#pragma once

// The gallery's scenes of whole screens, one source file each; main() calls every one per scale.
#include "Gallery.h"

namespace qarlin::gui::gallery {

// DialogScenes.cpp: the wait dialog (two phases), help, About and the exit question.
void renderDialogs(Gallery& gallery, const ScreenScale& scale);

} // namespace qarlin::gui::gallery
