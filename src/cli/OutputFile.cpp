#include "cli/OutputFile.h"

#include "cli/Console.h"

#include <QSaveFile>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace qarlin::cli {

bool writeOutput(const Console& console, const QString& path, const QByteArray& bytes) {
    if (path.isEmpty() || path == u"-") {
        if (std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout) !=
                static_cast<std::size_t>(bytes.size()) ||
            std::fflush(stdout) != 0) {
            console.error(u"cannot write to the standard output."_s);
            return false;
        }
        return true;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        console.error(u"cannot write "_s + path + u": "_s + file.errorString() + u'.');
        return false;
    }
    return true;
}

} // namespace qarlin::cli
