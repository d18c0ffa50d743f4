#include "gui/app/FirstRunQuestion.h"

#include "core/platform/Settings.h"
#include "core/schedule/ScheduleStore.h"

#include <QSettings>

using namespace Qt::StringLiterals;

namespace qarlin::gui {

namespace {

// Kept beside the settings it is about; no front end shows or sets it.
const QString askedKey = u"ListingsSourceAsked"_s;

} // namespace

bool FirstRunQuestion::due(const Settings& settings, const ScheduleStore& store) {
    if (ScheduleStore::pathExists(store.currentWeekFolder()) || ScheduleStore::pathExists(store.nextWeekFolder()))
        return false;
    if (!settings.sourceIsDefault())
        return false;
    return !QSettings(settings.filePath(), QSettings::IniFormat).value(askedKey).toBool();
}

void FirstRunQuestion::markAsked(Settings& settings) {
    QSettings file(settings.filePath(), QSettings::IniFormat);
    file.setValue(askedKey, true);
}

} // namespace qarlin::gui
