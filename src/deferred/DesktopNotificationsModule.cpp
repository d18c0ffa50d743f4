// The module qarlin-cli opens for `remind` (see DesktopNotifications.h): the desktop notification
// scheduler with its reports handed to plain functions.
#include "deferred/DesktopNotifications.h"
#include "desktop/DesktopNotificationScheduler.h"

#include <QtGlobal>

using qarlin::DesktopNotificationHandlers;
using qarlin::DesktopNotificationScheduler;

extern "C" Q_DECL_EXPORT qarlin::NotificationScheduler*
qarlin_open_desktop_notifications(const qarlin::Clock& clock, qarlin::WakeEvent& wake,
                                  const DesktopNotificationHandlers& handlers) {
    auto* scheduler = new DesktopNotificationScheduler(clock, wake);
    if (handlers.shown)
        QObject::connect(
            scheduler, &DesktopNotificationScheduler::reminderShown, scheduler,
            [shown = handlers.shown](const QString& title, const QString& text, uint) { shown(title, text); });
    if (handlers.serviceMissing)
        QObject::connect(scheduler, &DesktopNotificationScheduler::notificationServiceMissing, scheduler,
                         handlers.serviceMissing);
    if (handlers.snooze) {
        scheduler->offerActions({.snooze = true, .open = false});
        QObject::connect(scheduler, &DesktopNotificationScheduler::snoozeRequested, scheduler, handlers.snooze);
    }
    return scheduler;
}

// Both sides must agree on the entry's type.
static_assert(std::is_same_v<decltype(qarlin_open_desktop_notifications), qarlin::DesktopNotificationsEntry>);
