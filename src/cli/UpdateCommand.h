#pragma once

#include "cli/CommandLine.h"

namespace qarlin::cli {

// update: download (unless --reload-only), install and reload, as the desktop program's wait
// dialog does.
Command updateCommand();

} // namespace qarlin::cli
