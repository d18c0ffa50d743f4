#pragma once

#include "core/platform/TextSearch.h"

namespace qarlin {

struct Channel;
struct ProgramEntry;

// Whether `search` finds a listing row of `channel`'s day list `dayIndex`: in its title, or, with
// `inDetails`, in its sub-title or description where its week has details. What `search` and the
// window's find bar look at; booking rules keep their own title-piece match.
bool programmeMatches(const TextSearch& search, const Channel& channel, int dayIndex, const ProgramEntry& row,
                      bool inDetails);

} // namespace qarlin
