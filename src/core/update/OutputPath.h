#pragma once

#include "core/update/ArchiveReader.h"
#include "core/update/FileDescriptor.h"

#include <QString>
#include <QStringList>

namespace qarlin::zip {

// Where an extraction writes below the base folder. An empty file name means there is nothing to
// write; `result` is then the extraction's result.
struct OutputPlan {
    ArchiveResult result = archiveOk;
    QStringList folders;
    QString fileName;
};

// Resolves the cleaned output name and refuses anything that climbs out of the base folder or
// names it. A folder member, and a file member named like a folder, only get their folders made
// (the file cannot be).
OutputPlan prepareOutput(const QString& base, const QString& outputName, bool folderMember);

// Creates the planned file below `base`, making its folders on the way: a plain file with
// ordinary permissions, whatever the member claims to be. No symbolic link below the base is
// followed, neither on the way nor at the target. Invalid when a step fails.
FileDescriptor createOutputFile(const QString& base, const OutputPlan& plan);

} // namespace qarlin::zip
