#pragma once

#include "cli/CommandLine.h"

namespace qarlin::cli {

// import: an XMLTV guide (file or http(s) address) converted into listing weeks and installed.
Command importCommand();

} // namespace qarlin::cli
