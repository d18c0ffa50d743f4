#pragma once

#include "cli/CommandLine.h"

namespace qarlin::cli {

// config [get KEY | set KEY VALUE]: the settings in Qarlin.conf, listed, read or written after
// their values were checked.
Command configCommand();

} // namespace qarlin::cli
