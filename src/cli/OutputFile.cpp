/*
 * Delivers finished bytes to standard output or to a file and turns a failure into a console
 * message plus a false return; the matching command-line option is built beside it.
 */
#include "cli/OutputFile.h"

#include "cli/CliText.h"
#include "cli/Console.h"

#include <QSaveFile>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace qarlin::cli {

bool writeOutput(const Console& console, const QString& path, const QByteArray& bytes) {
    if (path.isEmpty() || path == u"-") {
        // fwrite() may only fill the stdio buffer, so a full disk can first show up in fflush().
        if (std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout) !=
                static_cast<std::size_t>(bytes.size()) ||
            std::fflush(stdout) != 0) {
            console.error(CliText::tr("cannot write to the standard output."));
            return false;
        }
        return true;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        console.error(CliText::tr("cannot write %1: %2.").arg(path, file.errorString()));
        return false;
    }
    return true;
}

QCommandLineOption outputFileOption() {
    return QCommandLineOption({u"o"_s, outputFileOptionName},
                              CliText::tr("The file to write (default: standard output)."), u"FILE"_s);
}

} // namespace qarlin::cli
