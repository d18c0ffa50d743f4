#pragma once

#include "cli/CommandLine.h"

namespace qarlin::cli {

// The commands that only read the store and the catalog.
Command weekCommand();
Command parseCommand();
Command channelsCommand();
Command listingsCommand();
Command nowCommand();

} // namespace qarlin::cli
