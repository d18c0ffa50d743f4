#include "cli/OutputFile.h"

#include "cli/CliText.h"
#include "cli/Console.h"
#include "core/booking/BookingsFile.h"
#include "core/booking/NextWeekBookingsFile.h"
#include "core/booking/ReminderRecord.h"
#include "core/platform/InstanceLock.h"
#include "core/platform/WriteAll.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace qarlin::cli {

namespace {

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The file a write to `path` lands in, links followed (also a dangling one, whose target a write
// would create), for comparing with the data folder.
QString landingPath(const QString& path) {
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    const QFileInfo target(info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath());
    const QString folder = QFileInfo(target.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(target.absoluteFilePath()) : folder + u'/' + target.fileName();
}

// Whether a write to `path` would land on one of the files the programs keep in the data folder:
// the bookings files of both weeks, their save files, the instance lock, the reminder record, and
// what lies under programs/ and tmp/.
bool isDataFolderFile(const QString& path, const QString& dataFolder) {
    const QFileInfo info(dataFolder);
    const QString folder = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
    const QString landing = landingPath(path);
    if (!landing.startsWith(folder + u'/'))
        return false;
    const QString inside = landing.sliced(folder.size() + 1);
    const QString top = inside.section(u'/', 0, 0);
    return inside == QString::fromUtf16(BookingsFile::fileName) ||
           inside == QString::fromUtf16(BookingsFile::temporaryFileName) ||
           inside == QString::fromUtf16(NextWeekBookingsFile::fileName) ||
           inside == QString::fromUtf16(NextWeekBookingsFile::temporaryFileName) ||
           inside == QFileInfo(InstanceLock::lockFilePath(folder)).fileName() || inside == ReminderRecord::fileName ||
           top == u"programs" || top == u"tmp";
}

// Writes into an existing FIFO or character device of the type `type` (S_IFIFO, S_IFCHR) without
// creating or truncating anything.
bool writeToNode(const Console& console, const QString& path, const QByteArray& bytes, mode_t type) {
    int fd = -1;
    do
        fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        console.error(CliText::tr("cannot write %1: %2.").arg(path, systemError(errno)));
        return false;
    }
    // The node may have been exchanged since it was looked at.
    struct stat opened {};
    bool ok = ::fstat(fd, &opened) == 0 && (opened.st_mode & S_IFMT) == type;
    int error = ok ? 0 : EINVAL;
    if (ok && !writeAll(fd, bytes.constData(), static_cast<std::size_t>(bytes.size()))) {
        ok = false;
        error = errno != 0 ? errno : EIO;
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok)
        console.error(CliText::tr("cannot write %1: %2.").arg(path, systemError(error)));
    return ok;
}

} // namespace

bool writeOutput(const Console& console, const QString& path, const QByteArray& bytes, const QString& dataFolder) {
    if (path.isEmpty() || path == u"-") {
        console.bytes(bytes);
        return true;
    }
    if (isDataFolderFile(path, dataFolder)) {
        console.error(CliText::tr("%1 is one of Qarlin's own files in the data folder %2; an export goes elsewhere.")
                          .arg(path, dataFolder));
        return false;
    }
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0) {
        const mode_t type = info.st_mode & S_IFMT;
        if (type == S_IFIFO || type == S_IFCHR)
            return writeToNode(console, path, bytes, type);
        if (type == S_IFBLK) {
            console.error(CliText::tr("%1 is a block device; an export is written to a file, a FIFO or a character "
                                      "device.")
                              .arg(path));
            return false;
        }
        if (type != S_IFREG) {
            console.error(CliText::tr("%1 is neither a file, a FIFO nor a character device.").arg(path));
            return false;
        }
    } else if (errno != ENOENT) {
        console.error(CliText::tr("cannot write %1: %2.").arg(path, systemError(errno)));
        return false;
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
