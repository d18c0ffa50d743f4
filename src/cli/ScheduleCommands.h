#pragma once

#include "cli/CommandLine.h"

#include <vector>

namespace qarlin::cli {

// week, parse, channels, listings, now: the commands that only read the store and the catalog.
std::vector<Command> scheduleCommands();

} // namespace qarlin::cli
