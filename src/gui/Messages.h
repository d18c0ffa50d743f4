#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>

#include <cstdint>

namespace qarlin::gui {

// The private window messages of the program, as custom event types. The numbers are the
// WM_USER-based ones (WM_USER = 1024); all lie above QEvent::User, so no registration is needed.
// Like window messages, one number means different things to different receivers.
inline constexpr int wmUser = 1024;

// main window: run the update workflow (wParam 1 download first, 0 reload only)
inline constexpr QEvent::Type UM_UPDATE = static_cast<QEvent::Type>(wmUser + 1);
// wait dialog: download stage over (wParam 1 ok, 0 failed)
inline constexpr QEvent::Type UM_DOWNLOAD_DONE = static_cast<QEvent::Type>(wmUser + 2);
// booking page: remove booked rows whose start has passed (wParam 1)
inline constexpr QEvent::Type UM_PURGEPAST = static_cast<QEvent::Type>(wmUser + 3);
// wait dialog: reload stage over
inline constexpr QEvent::Type UM_RELOAD_DONE = static_cast<QEvent::Type>(wmUser + 4);
// parent of a programme list: toggle the booking of the list's selected row (sender = the list)
inline constexpr QEvent::Type UM_TOGGLEBOOKING = static_cast<QEvent::Type>(wmUser + 5);
// parent of a check list box: a row's mark was toggled (sender = the list, wParam = row,
// lParam = the new state 0 or 1)
inline constexpr QEvent::Type WM_CHECKCHANGED = static_cast<QEvent::Type>(wmUser + 6);
// main window: tray icon activity
inline constexpr QEvent::Type UM_TRAYNOTIFY = static_cast<QEvent::Type>(wmUser + 7);
// wait dialog: new status text
inline constexpr QEvent::Type UM_STATUS_TEXT = static_cast<QEvent::Type>(wmUser + 8);

// A child control's command notification to its parent (wParam = the control's id, lParam =
// the notification code, sender = the control). Stands in for the platform's WM_COMMAND, whose
// own number (0x0111) lies in Qt's reserved range.
inline constexpr QEvent::Type UM_COMMAND = static_cast<QEvent::Type>(QEvent::User + 0x0111);

// Notification codes carried by UM_COMMAND.
inline constexpr int BN_CLICKED = 0;
inline constexpr int LBN_SELCHANGE = 1;
inline constexpr int LBN_DBLCLK = 2;

// One private message: its number as the event type, two values and the object that sent it
// (null once that object is gone, as a posted message may outlive its sender).
class MessageEvent final : public QEvent {
public:
    MessageEvent(QEvent::Type type, std::intptr_t wParam, std::intptr_t lParam, QObject* sender = nullptr);

    std::intptr_t wParam() const { return m_wParam; }
    std::intptr_t lParam() const { return m_lParam; }
    QObject* sender() const { return m_sender.data(); }

    // Posts a copy of this message to `receiver` (the sender stays the original one).
    void forwardTo(QObject* receiver) const;

private:
    std::intptr_t m_wParam;
    std::intptr_t m_lParam;
    QPointer<QObject> m_sender;
};

} // namespace qarlin::gui
