#pragma once

#include <QObject>

namespace qarlin::gui {

class MainFrame;

// The application-level filter that sees every key before it reaches a control of the frame:
// it applies the frame's accelerators (Ctrl+S, Ctrl+Q). Keys of modal dialogs and other
// windows pass untouched. Keyboard focus navigation joins it here.
class FrameEventFilter final : public QObject {
    Q_OBJECT

public:
    explicit FrameEventFilter(MainFrame& frame, QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MainFrame& m_frame;
};

} // namespace qarlin::gui
