#pragma once

// The desktop notification service for qarlin-cli, opened on first use: the scheduler that talks
// to it over D-Bus lives in a module of its own, so that only `remind` loads Qt D-Bus and
// libdbus. The desktop program links the scheduler itself; it arms reminders from its start.
//
//   QString why;
//   std::unique_ptr<NotificationScheduler> scheduler =
//       openDesktopNotifications(clock, wake, {.shown = ..., .serviceMissing = ...}, why);
//   if (!scheduler) tell(why);

#include "core/platform/Clock.h"
#include "core/platform/NotificationScheduler.h"
#include "core/platform/WakeEvent.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace qarlin {

// Called in the scheduler's thread (the one that opened it) for each due reminder.
struct DesktopNotificationHandlers {
    // The notification service accepted the reminder.
    std::function<void(const QString& title, const QString& text)> shown;
    // No notification service took it: the caller should show it itself.
    std::function<void(const QString& title, const QString& text)> serviceMissing;
    // Set: reminders offer "稍后提醒" where the service shows actions, and this is called with
    // the programmes of the reminder it was chosen on.
    std::function<void(const std::vector<RemindedProgramme>& programmes)> snooze;
};

// A scheduler on the session bus, or null with `error` set when the module cannot be opened.
// Its thread needs a running event loop; `clock` and `wake` outlive it.
std::unique_ptr<NotificationScheduler> openDesktopNotifications(const Clock& clock, WakeEvent& wake,
                                                                DesktopNotificationHandlers handlers, QString& error);

// The module's entry point, as both sides declare it.
using DesktopNotificationsEntry = NotificationScheduler*(const Clock& clock, WakeEvent& wake,
                                                         const DesktopNotificationHandlers& handlers);
inline constexpr const char* desktopNotificationsEntryName = "qarlin_open_desktop_notifications";

} // namespace qarlin
