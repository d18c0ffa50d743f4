#pragma once

#include <QLibrary>
#include <QString>

namespace qarlin {

// Loads one of the program's own modules into `module`: from the program's folder (the build
// tree), else from `dirFromProgram` below it (where the installation puts modules). False with
// `error` naming every failure when neither loads. A loaded module is never unloaded: its code
// must stay as long as anything made by it does.
bool loadProgramModule(QLibrary& module, const QString& fileName, const QString& dirFromProgram, QString& error);

} // namespace qarlin
