/*
 * Chooses the data folder: explicit path, then environment, then the user's generic data location.
 */
#include "core/platform/DataFolder.h"

#include <QDir>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace qarlin {

QString DataFolder::defaultPath() {
    const QString fromEnvironment = qEnvironmentVariable("QARLIN_DATA_DIR");
    if (!fromEnvironment.isEmpty())
        return QDir::cleanPath(fromEnvironment);
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Qarlin"_s);
}

QString DataFolder::resolve(const QString& explicitPath) {
    // A relative path is resolved against the current directory here; the environment's value is
    // only tidied.
    if (!explicitPath.isEmpty())
        return QDir::cleanPath(QDir(explicitPath).absolutePath());
    return defaultPath();
}

} // namespace qarlin
