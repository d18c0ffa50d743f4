#include "core/schedule/WeekInstaller.h"

#include "core/platform/TreeRemover.h"
#include "core/schedule/ScheduleStore.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace qarlin {

namespace {

// Renames a folder unless something already exists under the new name. errno tells why not.
bool renameWithoutReplacing(const QByteArray& source, const QByteArray& target) {
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without RENAME_NOREPLACE: rename() would replace an empty folder.
    struct stat existing {};
    if (::lstat(target.constData(), &existing) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(source.constData(), target.constData()) == 0;
}

// Puts the folder `fresh` in the place of `installed` and leaves the old one at `fresh`: one
// atomic exchange where the file system offers it, else two renames (the old one set aside
// first, put back when the second rename fails).
bool exchange(const QByteArray& fresh, const QByteArray& installed) {
    if (::renameat2(AT_FDCWD, fresh.constData(), AT_FDCWD, installed.constData(), RENAME_EXCHANGE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    const QByteArray aside = fresh + "-old";
    if (!renameWithoutReplacing(installed, aside))
        return false;
    if (!renameWithoutReplacing(fresh, installed)) {
        ::rename(aside.constData(), installed.constData());
        return false;
    }
    return ::rename(aside.constData(), fresh.constData()) == 0;
}

} // namespace

WeekInstaller::WeekInstaller(const ScheduleStore& store) : m_store(store) {}

QString WeekInstaller::makeStagingFolder() const {
    const QString programs = m_store.programsFolder();
    ScheduleStore::createDirectoryTree(programs);
    QByteArray pattern = QFile::encodeName(programs + u'/' + QString::fromUtf16(stagingPrefix) + u"XXXXXX"_s);
    if (::mkdtemp(pattern.data()) == nullptr)
        return {};
    return QFile::decodeName(pattern);
}

void WeekInstaller::removeLeftovers() const {
    const QDir programs(m_store.programsFolder());
    const QStringList leftovers =
        programs.entryList({QString::fromUtf16(stagingPrefix) + u'*'}, QDir::AllEntries | QDir::Hidden | QDir::System);
    for (const QString& name : leftovers)
        TreeRemover::remove(programs.filePath(name));
}

WeekInstaller::Outcome WeekInstaller::install(const QString& staging, const QString& key, bool replace,
                                              QString* replacedWeek) const {
    const QByteArray source = QFile::encodeName(staging);
    const QByteArray target = QFile::encodeName(m_store.programsFolder() + u'/' + key);
    if (renameWithoutReplacing(source, target))
        return Outcome::Installed;
    if (errno != EEXIST && errno != ENOTEMPTY) {
        TreeRemover::remove(staging);
        return Outcome::Failed;
    }
    if (!replace) {
        TreeRemover::remove(staging);
        return Outcome::Kept;
    }
    // The new week in place of the old one in one step; the old one then goes.
    const bool exchanged = exchange(source, target);
    if (exchanged && replacedWeek != nullptr)
        *replacedWeek = staging;
    else
        TreeRemover::remove(staging);
    return exchanged ? Outcome::Installed : Outcome::Failed;
}

WeekInstaller::BatchOutcome WeekInstaller::installAll(const std::vector<StagedWeek>& weeks) const {
    struct Moved {
        QByteArray staging;
        QByteArray target;
        bool exchanged; // the old week is in `staging` now
    };
    std::vector<Moved> moved;
    BatchOutcome outcome;
    for (const StagedWeek& week : weeks) {
        const QByteArray source = QFile::encodeName(week.staging);
        const QByteArray target = QFile::encodeName(m_store.programsFolder() + u'/' + week.key);
        if (renameWithoutReplacing(source, target)) {
            moved.push_back({source, target, false});
            continue;
        }
        if ((errno == EEXIST || errno == ENOTEMPTY) && exchange(source, target)) {
            moved.push_back({source, target, true});
            continue;
        }
        outcome.failedKey = week.key;
        outcome.error = errno;
        break;
    }
    outcome.installed = outcome.failedKey.isEmpty();
    if (!outcome.installed) {
        // The last move first, so each folder goes back to where it was.
        for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
            const bool back =
                it->exchanged ? exchange(it->staging, it->target) : renameWithoutReplacing(it->target, it->staging);
            outcome.restored = outcome.restored && back;
        }
    }
    for (const StagedWeek& week : weeks)
        TreeRemover::remove(week.staging);
    return outcome;
}

} // namespace qarlin
