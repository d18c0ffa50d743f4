/*
 * Keeps a week's origin as an INI file inside its week folder. Writing and reading share one path
 * and one set of keys, so changing a key would orphan the values already on disk.
 */
#include "core/schedule/WeekOrigin.h"

#include <QFileInfo>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace qarlin {

namespace {

const QString zoneKey = u"Zone"_s;
const QString sourceKey = u"Source"_s;
const QString importedKey = u"ImportedAt"_s;

QString pathIn(const QString& weekFolder) {
    return weekFolder + u'/' + QString::fromUtf16(WeekOrigin::fileName);
}

} // namespace

std::optional<WeekOrigin> WeekOrigin::read(const QString& weekFolder) {
    const QString path = pathIn(weekFolder);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    const QSettings file(path, QSettings::IniFormat);
    WeekOrigin origin;
    origin.zone = file.value(zoneKey).toString();
    origin.source = file.value(sourceKey).toString();
    origin.importedAt = file.value(importedKey).toLongLong();
    // Only the zone is required: a missing source reads as empty and a missing time as 0.
    if (file.status() != QSettings::NoError || origin.zone.isEmpty())
        return std::nullopt;
    return origin;
}

bool WeekOrigin::write(const QString& weekFolder, QString* error) const {
    QSettings file(pathIn(weekFolder), QSettings::IniFormat);
    file.setValue(zoneKey, zone);
    file.setValue(sourceKey, source);
    file.setValue(importedKey, QString::number(importedAt));
    // QSettings holds changes back, so without this sync the status below could not yet show a
    // failed write.
    file.sync();
    if (file.status() == QSettings::NoError)
        return true;
    if (error != nullptr)
        *error = u"cannot write "_s + pathIn(weekFolder);
    return false;
}

} // namespace qarlin
