#pragma once

#include <QByteArray>
#include <QCommandLineOption>
#include <QString>

namespace qarlin::cli {

class Console;

// Where an export goes: the file named by -o (written whole through QSaveFile, so a failed write
// leaves the previous file), else stdout. False after saying why.
bool writeOutput(const Console& console, const QString& path, const QByteArray& bytes);

// -o, --output FILE: the option of every command that writes an export.
inline const QString outputFileOptionName = QStringLiteral("output");
QCommandLineOption outputFileOption();

} // namespace qarlin::cli
