/*
 * Tries two full paths for a module in order and stops at the first that loads.
 */
#include "core/platform/ProgramModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

namespace qarlin {

bool loadProgramModule(QLibrary& module, const QString& fileName, const QString& dirFromProgram, QString& error) {
    if (module.isLoaded())
        return true;
    const QDir programDir(QCoreApplication::applicationDirPath());
    QStringList failures;
    for (const QString& path :
         {programDir.filePath(fileName), QDir::cleanPath(programDir.filePath(dirFromProgram + u'/' + fileName))}) {
        module.setFileName(path);
        if (module.load())
            return true;
        // Collected at once, because the next attempt replaces the module's message; `error`
        // itself is written only when both paths fail.
        failures << module.errorString();
    }
    error = failures.join(QStringLiteral("; "));
    return false;
}

} // namespace qarlin
