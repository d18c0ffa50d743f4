#pragma once

#include <QByteArray>
#include <QString>

namespace qarlin::cli {

class Console;

// Where an export goes: the file named by -o (written whole through QSaveFile, so a failed write
// leaves the previous file), else stdout. False after saying why.
bool writeOutput(const Console& console, const QString& path, const QByteArray& bytes);

} // namespace qarlin::cli
