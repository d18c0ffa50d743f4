#include "core/platform/TreeRemover.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qarlin {

namespace {

constexpr int folderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// One step of the way down: the name of the folder inside its parent and the parent's identity,
// checked when the walk climbs back through "..", so it never climbs out of the tree.
struct Level {
    QByteArray name;
    dev_t parentDevice;
    ino_t parentInode;
};

// Removes every entry of the folder `fd` that is no folder; returns the name of a sub-folder
// still in it, or an empty name when the folder is empty now. `failed` is set when an entry
// cannot be removed or read.
QByteArray clearFiles(int fd, bool& failed) {
    const int copy = ::dup(fd);
    if (copy < 0) {
        failed = true;
        return {};
    }
    DIR* dir = ::fdopendir(copy);
    if (dir == nullptr) {
        ::close(copy);
        failed = true;
        return {};
    }
    ::rewinddir(dir);
    QByteArray folder;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        // The entry's own type (a link is a link), from the folder listing where the file
        // system gives it, so that a file costs one call.
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            if (::fstatat(fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                continue; // gone meanwhile
            isFolder = S_ISDIR(info.st_mode);
        }
        if (isFolder) {
            if (folder.isEmpty())
                folder = name;
            continue;
        }
        if (::unlinkat(fd, name, 0) != 0 && errno != ENOENT)
            failed = true;
    }
    ::closedir(dir);
    return folder;
}

bool removeFolderTree(int parent, const QByteArray& name) {
    int fd = ::openat(parent, name.constData(), folderFlags);
    if (fd < 0)
        return false;
    std::vector<Level> way; // below the top folder
    bool failed = false;
    for (;;) {
        const QByteArray sub = clearFiles(fd, failed);
        if (failed)
            break;
        if (!sub.isEmpty()) {
            struct stat here {};
            const int down = ::openat(fd, sub.constData(), folderFlags);
            if (down < 0 || ::fstat(fd, &here) != 0) {
                if (down >= 0)
                    ::close(down);
                failed = true;
                break;
            }
            way.push_back({sub, here.st_dev, here.st_ino});
            ::close(fd);
            fd = down;
            continue;
        }
        // This folder is empty: climb to its parent and remove it there.
        if (way.empty())
            break;
        const Level level = way.back();
        way.pop_back();
        const int up = ::openat(fd, "..", folderFlags);
        struct stat upInfo {};
        if (up < 0 || ::fstat(up, &upInfo) != 0 || upInfo.st_dev != level.parentDevice ||
            upInfo.st_ino != level.parentInode) {
            if (up >= 0)
                ::close(up);
            failed = true;
            break;
        }
        ::close(fd);
        fd = up;
        if (::unlinkat(fd, level.name.constData(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
            failed = true;
            break;
        }
    }
    ::close(fd);
    if (failed)
        return false;
    return ::unlinkat(parent, name.constData(), AT_REMOVEDIR) == 0 || errno == ENOENT;
}

} // namespace

bool TreeRemover::remove(const QString& path) {
    if (path.isEmpty())
        return false;
    const QByteArray encoded = QFile::encodeName(path);
    // The parent is opened by its path (which the caller chose, so it is short); everything
    // below it is reached by name only.
    const qsizetype slash = encoded.lastIndexOf('/');
    const QByteArray parentPath = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : encoded.first(slash);
    const QByteArray name = slash < 0 ? encoded : encoded.sliced(slash + 1);
    if (name.isEmpty() || name == "." || name == "..")
        return false;
    const int parent = ::open(parentPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return errno == ENOENT;
    bool removed = false;
    struct stat info {};
    if (::fstatat(parent, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        removed = errno == ENOENT;
    else if (S_ISDIR(info.st_mode))
        removed = removeFolderTree(parent, name);
    else
        removed = ::unlinkat(parent, name.constData(), 0) == 0 || errno == ENOENT;
    ::close(parent);
    return removed;
}

} // namespace qarlin
