#include "core/update/OutputPath.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace qarlin::zip {

namespace {

// Splits a name at "/" and "\\" and resolves "." and ".." lexically (lexical and physical
// resolution agree because no symbolic link is ever followed below the base folder). False
// when the name climbs above its root.
bool resolveComponents(QStringView name, QStringList& components) {
    components.clear();
    qsizetype start = 0;
    for (qsizetype i = 0; i <= name.size(); ++i) {
        if (i < name.size() && name[i] != u'/' && name[i] != u'\\')
            continue;
        const QStringView part = name.sliced(start, i - start);
        start = i + 1;
        if (part.isEmpty() || part == u".")
            continue;
        if (part == u"..") {
            if (components.isEmpty())
                return false;
            components.removeLast();
            continue;
        }
        components.append(part.toString());
    }
    return true;
}

// Opens (creating when missing) each folder of `folders` below `base`, never following a
// symbolic link. An invalid descriptor when a step fails.
FileDescriptor openFolderChain(const QString& base, const QStringList& folders) {
    // The base folder is there for every member after the first: opened straight away, and made
    // only when that fails.
    const QByteArray basePath = QFile::encodeName(base);
    FileDescriptor current(::open(basePath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!current.valid()) {
        QDir().mkpath(base);
        current = FileDescriptor(::open(basePath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    for (const QString& folder : folders) {
        if (!current.valid())
            break;
        const QByteArray name = QFile::encodeName(folder);
        ::mkdirat(current.get(), name.constData(), 0755);
        current =
            FileDescriptor(::openat(current.get(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    }
    return current;
}

} // namespace

OutputPlan prepareOutput(const QString& base, const QString& outputName, bool folderMember) {
    const QString cleaned = ArchiveReader::cleanName(outputName);
    OutputPlan plan;
    const auto refused = [&plan] {
        plan.result = archiveArguments;
        return plan;
    };
    if (!resolveComponents(cleaned, plan.folders))
        return refused();
    if (folderMember) {
        openFolderChain(base, plan.folders);
        return plan;
    }
    if (plan.folders.isEmpty())
        return refused();
    if (cleaned.endsWith(u'/') || cleaned.endsWith(u'\\')) {
        openFolderChain(base, plan.folders);
        plan.result = archiveNoFile;
        return plan;
    }
    plan.fileName = plan.folders.takeLast();
    return plan;
}

FileDescriptor createOutputFile(const QString& base, const OutputPlan& plan) {
    const FileDescriptor folder = openFolderChain(base, plan.folders);
    if (!folder.valid())
        return {};
    return FileDescriptor(::openat(folder.get(), QFile::encodeName(plan.fileName).constData(),
                                   O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
}

} // namespace qarlin::zip
