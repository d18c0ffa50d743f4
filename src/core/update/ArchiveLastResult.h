#pragma once

#include "core/update/ArchiveReader.h"

namespace qarlin::zip {

// Stores `result` as the calling thread's last result (lastArchiveResult) and returns it; defined
// beside the handle interface.
ArchiveResult remember(ArchiveResult result);

} // namespace qarlin::zip
