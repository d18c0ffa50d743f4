#pragma once

// The gallery's scenes of whole screens, one source file each; main() calls every one per scale.
#include "Gallery.h"

namespace qarlin::gui::gallery {} // namespace qarlin::gui::gallery
