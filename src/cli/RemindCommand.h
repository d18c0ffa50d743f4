#pragma once

#include "cli/CommandLine.h"

namespace qarlin::cli {

// remind: the reminder service in the foreground until SIGINT or SIGTERM.
Command remindCommand();

} // namespace qarlin::cli
