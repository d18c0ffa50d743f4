/*
 * Manages one file in the data folder, keeping only the folder path, so each call asks the disk
 * afresh.
 */
#include "core/booking/NextWeekBookingsFile.h"

#include "core/platform/ReplaceFile.h"

#include <QFile>
#include <QFileInfo>

namespace qarlin {

NextWeekBookingsFile::NextWeekBookingsFile(QString dataFolder) : m_dataFolder(std::move(dataFolder)) {}

QString NextWeekBookingsFile::filePath() const {
    return m_dataFolder + u'/' + QStringView(fileName);
}

bool NextWeekBookingsFile::exists() const {
    return QFileInfo::exists(filePath());
}

std::optional<QByteArray> NextWeekBookingsFile::read() const {
    return readWholeFile(filePath());
}

bool NextWeekBookingsFile::write(const QByteArray& document) const {
    // The temporary file shares the target's folder, since a rename replaces in one step only
    // within one file system.
    return replaceFile(filePath(), m_dataFolder + u'/' + QStringView(temporaryFileName), document);
}

bool NextWeekBookingsFile::remove() const {
    QFile file(filePath());
    // A file already missing counts as removed.
    return !file.exists() || file.remove();
}

} // namespace qarlin
