#include "gui/app/FrameActivation.h"

#include <QApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <utility>

namespace qarlin::gui {

FrameActivation::FrameActivation(InputFocus inputFocus) : m_inputFocus(std::move(inputFocus)) {}

bool FrameActivation::reclaim(QWidget& frame) const {
    if (QApplication::activeWindow() != nullptr || !frame.isVisible() || frame.isMinimized() ||
        frame.internalWinId() == 0)
        return false;
    const std::optional<WId> focus = m_inputFocus();
    if (!focus || *focus != frame.internalWinId())
        return false;
    // What the platform does when it reports the focus-in; Qt's later reports of the same focus
    // change nothing.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(&frame);
    QT_WARNING_POP
    return QApplication::activeWindow() == &frame;
}

std::optional<WId> FrameActivation::x11InputFocus() {
    const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    // The offscreen platform answers for X11 too, without a connection of its own.
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr || xcb_connection_has_error(connection) != 0)
        return std::nullopt;
    const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> reply(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr), &std::free);
    if (!reply)
        return std::nullopt;
    return WId{reply->focus};
}

} // namespace qarlin::gui
