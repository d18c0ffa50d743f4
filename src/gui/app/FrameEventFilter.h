#pragma once

#include "gui/app/FocusNavigator.h"

#include <QObject>

namespace qarlin::gui {

class MainFrame;

// The application-level filter that sees every key before it reaches a control of the frame:
// the arrows, Tab and Shift+Tab go to the focus navigation first, then F10 (and Alt pressed and
// released alone) opens the "选单" menu and the frame's accelerators apply (frameAccelerators;
// Ctrl+N/O/Z/X/C/V are taken without effect outside the edit fields). Keys of modal dialogs and
// other windows (an open combo-box list, a menu, the on-now window) pass untouched.
class FrameEventFilter final : public QObject {
    Q_OBJECT

public:
    explicit FrameEventFilter(MainFrame& frame, QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MainFrame& m_frame;
    FocusNavigator m_navigator;
    bool m_altAlone = false; // Alt is down and no other key came since
};

} // namespace qarlin::gui
