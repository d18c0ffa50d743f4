#pragma once

#include "cli/CommandLine.h"

namespace qarlin::cli {

// The bookings and rules of "tv.qdx".
Command bookCommand();
Command unbookCommand();
Command rulesCommand();
Command bookedCommand();

} // namespace qarlin::cli
