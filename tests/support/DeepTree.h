#pragma once

#include <QString>

namespace qarlin::test {

// Makes `folder` (with missing parents) and below it a chain of `depth` folders named "deep",
// with a file "leaf.txt" at the bottom and one "level.txt" every 100 levels, reached through
// descriptors so that the chain may be far longer than PATH_MAX. False when a step failed.
bool makeDeepTree(const QString& folder, int depth);

// Whether anything exists at `path` (a dangling link counts).
bool entryExists(const QString& path);

} // namespace qarlin::test
