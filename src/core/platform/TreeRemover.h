#pragma once

#include <QString>

namespace qarlin {

// Removes a file or a whole folder tree, never following a symbolic link (a link is removed
// itself). The walk goes down and up one folder at a time through descriptors, keeping one
// folder open and only the names of the way back in memory, so neither the length of a path
// nor the depth of the tree (beyond what memory holds) limits it.
class TreeRemover final {
public:
    // True when nothing is left at `path` afterwards (also when nothing was there).
    static bool remove(const QString& path);
};

} // namespace qarlin
