#pragma once

#include "cli/CommandLine.h"

namespace qarlin::cli {

// favourites [list] | add CHANNEL... | remove CHANNEL...: the favourite channels, kept in the
// Favourites setting, which the tree's 收藏 group, `now --favourites`, `search --favourites` and
// rules of the channel "[收藏频道]" read.
Command favouritesCommand();

} // namespace qarlin::cli
