#pragma once

#include "gui/app/Commands.h"
#include "gui/controls/ScreenScale.h"
#include "gui/update/UpdateMode.h"

#include "core/schedule/ProgramEntry.h"

#include <QByteArray>
#include <QKeyCombination>
#include <QMainWindow>

#include <memory>
#include <optional>

class QSystemTrayIcon;
class QToolButton;

namespace qarlin {
struct Channel;
struct ProgramEntry;
class BookedList;
class BookingFollower;
class BookingsFile;
class ChannelCatalog;
class Clock;
class ReminderService;
class ScheduleStore;
} // namespace qarlin

namespace qarlin::gui {

class BookingPage;
class BookingsSaver;
class CommandActions;
class CommandBar;
class FrameDialogs;
class MessageBoxes;
class OnNowWindow;
class PageTabControl;
class PreviewPage;
class ProgrammeGridWindow;
class SaveDelay;
class UnreadableBookingsFile;
class WeeklyTimer;

// What the frame uses of the process-wide objects; all outlive the frame.
struct FrameContext {
    const Clock& clock;
    const ScheduleStore& store;
    ChannelCatalog& catalog;
    BookedList& bookedList;
    ReminderService& reminders;
    const BookingsFile& bookingsFile;
    MessageBoxes& boxes;
    FrameDialogs& dialogs;
    ScreenScale scale;
    // When a booking change is saved without being asked; null: the frame's own timers.
    SaveDelay* saveDelay = nullptr;
};

// The program's only top-level window "卡林": the page tabs "节目预告" / "节目预订" with the
// listings page and the booking page, the command bar at the bottom, the tray icon, the update
// runs and the weekly check, saving and the exit confirmation.
//
// Every booking change reaches "tv.qdx": at 保存, Ctrl+S and exit (the frame's destruction,
// also when a signal ended the session), a few seconds after it was made (SaveDelay), and before
// an update reloads the listings and reads the file again. A change a failed save could not
// write is carried across that reload in memory.
//
//   MainFrame frame(context);     // pages built, rules loaded, tray icon added
//   frame.startUpdates();         // the first update once the frame has painted, the weekly check
//   frame.show();
class MainFrame final : public QMainWindow {
    Q_OBJECT

public:
    explicit MainFrame(const FrameContext& context, QWidget* parent = nullptr);
    ~MainFrame() override; // saves what changed (without refreshing) and removes the tray icon

    // Requests the first update (download first when the current week's folder is missing or
    // `download` asks for it, else reload only) to run once the frame has painted itself, and
    // starts the weekly check. A frame that was painted already runs it at once; one that is not
    // painted within a second runs it then.
    void startUpdates(bool download = false);

    // Carries out a command as its menu item or button does (whatever its enabled state).
    void runCommand(qarlin::gui::Command command);
    bool isCommandEnabled(Command command) const;
    QAction* commandAction(Command command) const;
    // An accelerator of the frame: runs its command when enabled and answers true (the key is
    // consumed, also when the command is disabled); false for any other key.
    bool translateAccelerator(QKeyCombination keys);

    // Shows `entry` of `channel`, listed on `day`, in the listings page: that page shown, the
    // channel chosen, the day's tab and the row selected, the frame raised. What the windows over
    // all channels and the booked list use.
    void showProgrammeInListings(const Channel& channel, int day, const ProgramEntry* entry);
    // Books or unbooks a listing row as the lists' toggle does (a row without a time or booked by
    // a rule stays as it is: false); every window that shows it draws the new mark.
    bool toggleBooking(const EntryPtr& entry);
    // The pop-up menu of "选单", opened above its button (F10, Alt).
    void openMenu();
    // The window "正在播出", null until it was first opened.
    OnNowWindow* onNowWindow() const { return m_onNow; }

    // Requests an update run (Download first, or ReloadOnly) as a queued call. A request
    // made while a run is in progress is carried out once after it, never alongside it.
    void postUpdate(UpdateMode mode);
    bool isUpdateRunning() const { return m_updateRunning; }

    // Shows the frame (also when minimised), raises and activates it.
    void showFromTray();
    // A reminder that no desktop notification service took.
    void showReminder(const QString& title, const QString& text);
    // The listings page on the row of `channel` starting at `start` (when the loaded week has it),
    // the frame shown and raised.
    void showProgramme(const QString& channel, std::int64_t start);

    PageTabControl& pageTabs() const { return *m_tabs; }
    PreviewPage& previewPage() const { return *m_preview; }
    BookingPage& bookingPage() const { return *m_booking; }
    bool isBookingPageShown() const;
    CommandBar& commandBar() const { return *m_bar; }
    QSystemTrayIcon& trayIcon() const { return *m_tray; }
    WeeklyTimer& weeklyTimer() const { return *m_weekly; }

    // The window "节目表格" (made on first use), shown on today and raised.
    void showProgrammeGrid();
    // Null until it was first shown.
    ProgrammeGridWindow* programmeGrid() const { return m_grid; }

Q_SIGNALS:
    // An update run ended: the dialog's end code (QDialog::Accepted or Rejected) and result (1/0),
    // after the bookings and the pages were refreshed.
    void updateFinished(int code, int result);
    // The settings dialog wrote these keys (emitted before the frame offers an update for them).
    void settingsChanged(const QStringList& keys);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPages();
    void layoutPages();
    void switchPage(int index);
    void focusPage(QWidget* page);
    void postFirstUpdate();
    void runUpdate(UpdateMode mode);
    void refreshAfterUpdate(const std::optional<QByteArray>& carried, const BookingFollower& held);
    void save(bool refresh, QWidget* owner);
    void saveWithoutBeingAsked();
    int askExit();
    void confirmExit();
    void onWeekBegan();
    void editSettings();
    QWidget* dialogOwner();
    void openOnNow();
    void showBookedRowInListings(int row);

    const Clock& m_clock;
    const ScheduleStore& m_store;
    ChannelCatalog& m_catalog;
    BookedList& m_bookedList;
    ReminderService& m_reminders;
    const BookingsFile& m_bookingsFile;
    MessageBoxes& m_boxes;
    FrameDialogs& m_dialogs;
    const ScreenScale m_scale;

    CommandActions* m_actions = nullptr;
    CommandBar* m_bar = nullptr;
    PageTabControl* m_tabs = nullptr;
    PreviewPage* m_preview = nullptr;
    BookingPage* m_booking = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
    WeeklyTimer* m_weekly = nullptr;
    ProgrammeGridWindow* m_grid = nullptr;
    SaveDelay* m_saveDelay = nullptr;
    OnNowWindow* m_onNow = nullptr;
    std::unique_ptr<UnreadableBookingsFile> m_unreadable;
    std::unique_ptr<BookingsSaver> m_saver;

    // How long a shown frame waits for its first paint before the first update runs regardless.
    static constexpr int firstPaintWaitMs = 1000;

    // The week read ahead for a first update that only reloads, while the frame paints itself.
    struct ListingsReadAhead;
    std::shared_ptr<ListingsReadAhead> m_readAhead;

    bool m_painted = false;                  // the page tabs have been painted at least once
    std::optional<UpdateMode> m_firstUpdate; // the first update's mode while it waits for the first paint
    bool m_updateRunning = false;
    std::optional<UpdateMode> m_pendingUpdate; // the mode of a request made during a run
    bool m_closeConfirmed = false;
};

} // namespace qarlin::gui
