/*
 * Builds a chain of folders too deep to name by one path, and looks up entries without following
 * links. makeDeepTree makes each folder relative to the descriptor of its parent, so only the top
 * folder is opened by path.
 */
#include "support/DeepTree.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qarlin::test {

namespace {

bool writeFileAt(int folder, const char* name) {
    const int fd = ::openat(folder, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, "x\n", 2) == 2;
    // Closing comes first in the condition, so the descriptor is released even after a short
    // write.
    return ::close(fd) == 0 && written;
}

} // namespace

bool makeDeepTree(const QString& folder, int depth) {
    if (!QDir().mkpath(folder))
        return false;
    int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool ok = fd >= 0;
    for (int level = 0; ok && level < depth; ++level) {
        // Level 0 is `folder` itself: a depth of 250 puts the file at levels 0, 100 and 200.
        if (level % 100 == 0)
            ok = writeFileAt(fd, "level.txt");
        ok = ok && ::mkdirat(fd, "deep", 0755) == 0;
        const int down = ok ? ::openat(fd, "deep", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        ::close(fd);
        fd = down;
        ok = fd >= 0;
    }
    ok = ok && writeFileAt(fd, "leaf.txt");
    if (fd >= 0)
        ::close(fd);
    return ok;
}

bool entryExists(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace qarlin::test
