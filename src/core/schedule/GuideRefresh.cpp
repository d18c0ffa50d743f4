/*
 * Decides from the origin stored with the current week's folder whether that week needs importing
 * again, keeping no state between calls.
 */
#include "core/schedule/GuideRefresh.h"

#include "core/platform/Clock.h"
#include "core/schedule/ScheduleStore.h"
#include "core/schedule/WeekOrigin.h"

namespace qarlin {

bool GuideRefresh::due(const ScheduleStore& store, const QString& source, std::int64_t nowSecs) {
    if (source.isEmpty())
        return false;
    const std::optional<WeekOrigin> origin = WeekOrigin::read(store.currentWeekFolder());
    // `!origin` must stay first, since the later tests dereference it; an age of 86400 seconds is
    // already due, 86399 is not.
    return !origin || origin->source != source || origin->zone.toUtf8() != store.clock().timeZone().id() ||
           nowSecs - origin->importedAt >= maxAgeSecs;
}

} // namespace qarlin
