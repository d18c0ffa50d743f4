#pragma once

#include <QString>

namespace qarlin::test {

// tests/fixtures/<name> in the source tree.
QString fixturePath(const QString& name);
// ../shared/realdata/<name> beside the source tree (real files made by other tools).
QString realDataPath(const QString& name);
// The build tree, where tools and executables live.
QString binaryDir();

} // namespace qarlin::test
