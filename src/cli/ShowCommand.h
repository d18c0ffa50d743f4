#pragma once

#include "cli/CommandLine.h"

namespace qarlin::cli {

// show CHANNEL DAY TIME: one programme with its details.
Command showCommand();

} // namespace qarlin::cli
