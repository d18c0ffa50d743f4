#pragma once

#include "gui/app/FocusNavigator.h"

#include <QObject>

namespace qarlin::gui {

class MainFrame;

// The application-level filter that sees every key before it reaches a control of the frame:
// the arrows and Tab go to the focus navigation first, then the frame's accelerators apply
// (Ctrl+S, Ctrl+Q, F6; Ctrl+N/O/Z/X/C/V are taken without effect outside the edit fields). Keys of
// modal dialogs and other windows (an open combo-box list, a menu) pass untouched.
class FrameEventFilter final : public QObject {
    Q_OBJECT

public:
    explicit FrameEventFilter(MainFrame& frame, QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MainFrame& m_frame;
    FocusNavigator m_navigator;
};

} // namespace qarlin::gui
