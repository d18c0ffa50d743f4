#pragma once

#include <QWidget>

#include <functional>
#include <optional>

namespace qarlin::gui {

// Takes back an activation Qt lost to a modal dialog that came and went at once (the start's
// reload of an installed week is over within a few milliseconds). When the window manager's
// focus for the frame reaches Qt while the dialog blocks the frame, Qt hands the activation on to
// the dialog, and a dialog hidden before the server mapped it drops it. The display then has its
// input focus on the frame while Qt has no active window: keys reach the frame, but no control
// has the keyboard focus, so the arrows and Tab move nothing as they should.
class FrameActivation {
public:
    // The window holding the display's input focus; nothing where that cannot be asked (not X11).
    using InputFocus = std::function<std::optional<WId>()>;

    explicit FrameActivation(InputFocus inputFocus = x11InputFocus);

    // Makes `frame` Qt's active window when Qt has none while the input focus is the frame's;
    // true when it did. Anything else (another window active, the focus elsewhere, the frame
    // hidden or minimised) is left alone.
    bool reclaim(QWidget& frame) const;

    // Asks the X server on Qt's own connection.
    static std::optional<WId> x11InputFocus();

private:
    InputFocus m_inputFocus;
};

} // namespace qarlin::gui
