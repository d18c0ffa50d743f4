#pragma once

#include "cli/CommandLine.h"

namespace qarlin::cli {

// export --xmltv: an installed week as an XMLTV guide.
Command exportCommand();

} // namespace qarlin::cli
