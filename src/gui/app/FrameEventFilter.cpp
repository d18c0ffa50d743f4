#include "gui/app/FrameEventFilter.h"

#include "gui/app/MainFrame.h"

#include <QApplication>

#include <QKeyEvent>
#include <QWidget>

#include <utility>

namespace qarlin::gui {

FrameEventFilter::FrameEventFilter(MainFrame& frame, QObject* parent)
    : QObject(parent), m_frame(frame), m_navigator(frame) {}

bool FrameEventFilter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // A click, or Alt held while the window manager took the keys (Alt+Tab), is no Alt alone.
    if (type == QEvent::MouseButtonPress || type == QEvent::WindowDeactivate)
        m_altAlone = false;
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWidgetType())
        return false;
    // Modal dialogs run their own keys.
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != &m_frame)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::KeyRelease) {
        // Alt pressed and released with nothing in between opens the menu, as on a menu bar.
        if (key->key() == Qt::Key_Alt && !key->isAutoRepeat() && std::exchange(m_altAlone, false)) {
            m_frame.openMenu();
            return true;
        }
        return false;
    }
    if (!key->isAutoRepeat())
        m_altAlone = key->key() == Qt::Key_Alt && (key->modifiers() & ~Qt::AltModifier) == Qt::NoModifier;
    // The key as it first reaches the focused control (or the frame when nothing has the focus),
    // not again on its way up to the parents when the control passed it on.
    QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr)
        focused = &m_frame;
    if (widget == focused && m_navigator.navigate(focused, key->key()))
        return true;
    const QKeyCombination keys(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key()));
    if (keys == menuKeys[0]) {
        m_frame.openMenu();
        return true;
    }
    if (m_frame.translateAccelerator(keys))
        return true;
    return FocusNavigator::isInertAccelerator(keys) && FocusNavigator::kindOf(focused) != FocusNavigator::Kind::Edit;
}

} // namespace qarlin::gui
