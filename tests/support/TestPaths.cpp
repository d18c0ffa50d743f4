#include "support/TestPaths.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace qarlin::test {

QString fixturePath(const QString& name) {
    return QStringLiteral(QARLIN_SOURCE_DIR "/tests/fixtures/") + name;
}

QString realDataPath(const QString& name) {
    return QDir::cleanPath(QStringLiteral(QARLIN_SOURCE_DIR "/../shared/realdata/") + name);
}

QString binaryDir() {
    return QStringLiteral(QARLIN_BINARY_DIR);
}

} // namespace qarlin::test
