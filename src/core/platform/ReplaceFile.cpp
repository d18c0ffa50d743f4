#include "core/platform/ReplaceFile.h"

#include "core/platform/WriteAll.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qarlin {

namespace {

int openRetrying(const char* name, int flags, mode_t mode = 0) {
    int fd = -1;
    do
        fd = ::open(name, flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// The rename itself lives in the folder's entries: flushed too, so it survives a power cut.
void syncFolder(const QByteArray& folder) {
    const int fd = openRetrying(folder.constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool replaceFile(const QString& path, const QString& temporaryPath, QByteArrayView bytes) {
    const QByteArray target = QFile::encodeName(path);
    const QByteArray temporary = QFile::encodeName(temporaryPath);
    // Whatever stands at the temporary name (a killed save's half file, a link, a FIFO that
    // would block the open) goes; the new file is made afresh, by us.
    if (::unlink(temporary.constData()) != 0 && errno != ENOENT)
        return false;
    struct stat old {};
    const bool replacing = ::stat(target.constData(), &old) == 0;
    const int fd = openRetrying(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0)
        return false;
    bool written = (!replacing || ::fchmod(fd, old.st_mode & 07777) == 0) &&
                   writeAll(fd, bytes.data(), static_cast<std::size_t>(bytes.size())) && ::fsync(fd) == 0;
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(temporary.constData(), target.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    syncFolder(QFile::encodeName(QFileInfo(path).absolutePath()));
    return true;
}

std::optional<QByteArray> readWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

} // namespace qarlin
