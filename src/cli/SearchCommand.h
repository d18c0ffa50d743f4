#pragma once

#include "cli/CommandLine.h"

namespace qarlin::cli {

// search TEXT [--channel C] [--day D]: the timed rows whose titles contain a text, across the
// channels of the week shown.
Command searchCommand();

} // namespace qarlin::cli
