// Opens arbitrary bytes as a ZIP archive, describes and extracts every member into a fresh
// folder, and checks that nothing was written outside it and that no symbolic link appeared.
#include "core/update/ArchiveReader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>

using namespace qarlin;

namespace {

// Hostile central directories may claim tens of thousands of members; a few hundred say enough.
constexpr int membersPerInput = 256;

void extractAll(const QString& archivePath, const QString& base) {
    ArchiveHandle* handle = openArchive(archivePath, QByteArray(), QTimeZone::utc());
    if (handle == nullptr) {
        if (lastArchiveResult() != archiveNoFile)
            std::abort();
        return;
    }
    ArchiveEntry entry;
    if (getEntry(handle, -1, entry) != archiveOk || entry.index < 0 || !entry.name.isEmpty())
        std::abort();
    const int count = std::min(entry.index, membersPerInput);
    setBaseFolder(handle, base);
    for (int i = 0; i < count; ++i) {
        if (getEntry(handle, i, entry) != archiveOk)
            continue;
        if (entry.index != i)
            std::abort();
        extractEntry(handle, i, entry.name);
        // The update's way: the bare name after the last "/".
        const qsizetype slash = entry.name.lastIndexOf(u'/');
        if (slash >= 0 && slash + 1 < entry.name.size())
            extractEntry(handle, i, entry.name.sliced(slash + 1));
    }
    if (closeArchive(handle) != archiveOk)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir root;
    const QString archive = root.filePath(QStringLiteral("input.zip"));
    const QString base = root.filePath(QStringLiteral("base"));
    QDir(base).removeRecursively();
    QFile file(archive);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();

    extractAll(archive, base);

    // Only the input and the base folder may exist beside each other.
    for (const QString& name :
         QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (name != QStringLiteral("input.zip") && name != QStringLiteral("base"))
            std::abort();
    // The archive's budget holds whatever the input claims.
    qint64 written = 0;
    int files = 0;
    QDirIterator it(base, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (info.isFile()) {
            written += info.size();
            ++files;
        }
        if (written > ArchiveReader::maxArchiveBytes || files > ArchiveReader::maxMembers)
            std::abort();
        if (info.isSymLink() || !(info.isFile() || info.isDir()))
            std::abort();
        if (info.isFile() && info.size() > ArchiveReader::maxMemberBytes)
            std::abort();
        if (info.isFile() && (info.permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther)))
            std::abort();
    }
    return 0;
}
