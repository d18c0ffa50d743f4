#pragma once

#include <QByteArray>
#include <QCommandLineOption>
#include <QString>

namespace qarlin::cli {

class Console;

// Where an export goes: stdout for no -o or "-"; a FIFO or a character device named by -o
// (a pipe to another program, /dev/stdout, a terminal) is written directly, as it is no file to
// replace; any other path is written whole through QSaveFile, so a failed write leaves the
// previous file. Block devices, sockets and folders are refused, and so are the files the
// programs keep in `dataFolder` (tv.qdx, Qarlin.lock, programs/, tmp/): an export never takes
// their place. False after saying why; a failure of stdout is told when the console finishes.
bool writeOutput(const Console& console, const QString& path, const QByteArray& bytes, const QString& dataFolder);

// -o, --output FILE: the option of every command that writes an export.
inline const QString outputFileOptionName = QStringLiteral("output");
QCommandLineOption outputFileOption();

} // namespace qarlin::cli
