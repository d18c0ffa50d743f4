/*
 * Each step acts on what lstat last found at the path: a link is unlinked, a gap is filled by
 * mkdir, and the result must be a directory of the effective user before its mode is corrected.
 * One `info` record carries the findings along, so it is read again after mkdir. The first failing
 * step writes `error` and ends the call.
 */
#include "core/platform/PrivateFolder.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace qarlin {

namespace {

constexpr mode_t privateMode = S_IRWXU;

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

bool PrivateFolder::ensure(const QString& path, QString* error) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    // lstat describes a link itself; stat would follow it and the link test below could not
    // succeed.
    bool present = ::lstat(name.constData(), &info) == 0;
    if (!present && errno != ENOENT) {
        *error = u"cannot look at "_s + path + u": "_s + systemError();
        return false;
    }
    // A link would send every download into its target, someone else's folder perhaps.
    if (present && S_ISLNK(info.st_mode)) {
        if (::unlink(name.constData()) != 0) {
            *error = u"cannot remove the symbolic link "_s + path + u": "_s + systemError();
            return false;
        }
        present = false;
    }
    if (!present) {
        // EEXIST passes because something may have appeared meanwhile; the checks below judge it.
        if (::mkdir(name.constData(), privateMode) != 0 && errno != EEXIST) {
            *error = u"cannot create the folder "_s + path + u": "_s + systemError();
            return false;
        }
        if (::lstat(name.constData(), &info) != 0) {
            *error = u"cannot look at "_s + path + u": "_s + systemError();
            return false;
        }
    }
    if (!S_ISDIR(info.st_mode)) {
        *error = path + u" is not a folder"_s;
        return false;
    }
    if (info.st_uid != ::geteuid()) {
        *error = path + u" belongs to another user"_s;
        return false;
    }
    // The mask includes the setuid, setgid and sticky bits, so 02700 is reset as well as 0755.
    if ((info.st_mode & 07777) != privateMode && ::chmod(name.constData(), privateMode) != 0) {
        *error = u"cannot make "_s + path + u" private: "_s + systemError();
        return false;
    }
    return true;
}

} // namespace qarlin
