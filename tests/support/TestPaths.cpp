/*
 * Joins names to folders fixed at build time, without checking that the result exists.
 */
#include "support/TestPaths.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace qarlin::test {

QString fixturePath(const QString& name) {
    return QStringLiteral(QARLIN_SOURCE_DIR "/tests/fixtures/") + name;
}

QString realDataPath(const QString& name) {
    const QString root =
        qEnvironmentVariable("QARLIN_REALDATA_DIR", QStringLiteral(QARLIN_SOURCE_DIR "/../shared/realdata"));
    // Folds the ".." of the default root: "/a/src/../shared" becomes "/a/shared".
    return QDir::cleanPath(root + u'/' + name);
}

QString binaryDir() {
    return QStringLiteral(QARLIN_BINARY_DIR);
}

} // namespace qarlin::test
