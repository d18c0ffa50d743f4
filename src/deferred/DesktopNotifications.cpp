/*
 * Opens the notification module on demand and calls its entry point to build the scheduler; a
 * module that cannot be loaded, or that lacks the entry, gives null with the reason in `error`.
 */
#include "deferred/DesktopNotifications.h"

#include "core/platform/ProgramModule.h"

#include <QLibrary>

namespace qarlin {

std::unique_ptr<NotificationScheduler> openDesktopNotifications(const Clock& clock, WakeEvent& wake,
                                                                DesktopNotificationHandlers handlers, QString& error) {
    // Static, so later calls reuse the library object of the first.
    static QLibrary module;
    if (!loadProgramModule(module, QStringLiteral(QARLIN_NOTIFICATIONS_MODULE_FILE),
                           QStringLiteral(QARLIN_MODULE_DIR_FROM_BIN), error))
        return nullptr;
    auto* entry = reinterpret_cast<DesktopNotificationsEntry*>(module.resolve(desktopNotificationsEntryName));
    if (entry == nullptr) {
        error = module.errorString();
        return nullptr;
    }
    return std::unique_ptr<NotificationScheduler>(entry(clock, wake, handlers));
}

} // namespace qarlin
