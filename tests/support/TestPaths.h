#pragma once

#include <QString>

namespace qarlin::test {

// tests/fixtures/<name> in the source tree.
QString fixturePath(const QString& name);
// <name> in the real files made by other tools: QARLIN_REALDATA_DIR, else ../shared/realdata beside
// the source tree. They are not part of the repository, so tests that use them skip without them.
QString realDataPath(const QString& name);
// The build tree, where tools and executables live.
QString binaryDir();

} // namespace qarlin::test
