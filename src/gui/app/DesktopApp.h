#pragma once

#include "gui/controls/ScreenScale.h"

#include <QString>

#include <memory>
#include <optional>

class QObject;

namespace qarlin {
class Clock;
class NotificationScheduler;
class ReminderService;
class Settings;
} // namespace qarlin

namespace qarlin::gui {

class FrameDialogs;
class MainFrame;
class GuideRefreshTimer;
class MessageBoxes;
class SaveDelay;

// What the desktop program is built from. Null members get the program's own.
struct DesktopOptions {
    QString dataFolder;                         // resolved data folder; empty: DataFolder::defaultPath()
    const Clock* clock = nullptr;               // null: the system clock in the settings' zone
    MessageBoxes* boxes = nullptr;              // null: QtMessageBoxes
    NotificationScheduler* scheduler = nullptr; // null: DesktopNotificationScheduler (D-Bus)
    Settings* settings = nullptr;               // null: the user's Qarlin.conf (time zone, lead time too)
    FrameDialogs* dialogs = nullptr;            // null: the program's modal dialogs
    std::optional<ScreenScale> scale;           // null: the screen's
    SaveDelay* saveDelay = nullptr;             // null: the frame's timers (TimerSaveDelay)
};

// The desktop program's composition root: builds the process-wide objects once, in the order
// of their lifetimes (settings, the clock in the zone they name, store, reminder record, catalog, booked list,
// wake event, notification scheduler, the GUI-side receiver of the reminder thread's requests,
// reminder service with the settings' lead time, bookings file, then the frame), and ends them in
// reverse order.
//
//   DesktopApp app({dataFolder});
//   app.start();                 // shows the frame, then the first update
//   return QApplication::exec();
class DesktopApp final {
public:
    explicit DesktopApp(DesktopOptions options);
    ~DesktopApp();

    // Whether the program must not start in the zone `settings` give: when none is set and the
    // system's cannot be read, the UTC standing in for it would put the week, its bookings and
    // their saved days wrong. True after a message box said so.
    static bool refusesZone(const Settings& settings, MessageBoxes& boxes);
    DesktopApp(const DesktopApp&) = delete;
    DesktopApp& operator=(const DesktopApp&) = delete;

    MainFrame& frame();
    // The daily check of a guide source (XmltvSource).
    GuideRefreshTimer& guideRefresh();
    const ReminderService& reminders() const;
    // Shows the frame, requests the first update (it runs once the frame has painted itself) and
    // starts the weekly check.
    void start();
    // Shows, raises and activates the frame, and brings its active dialog forward too.
    void activate();
    // The application-level event filter (accelerators; keyboard navigation).
    QObject* eventFilterHost();

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace qarlin::gui
