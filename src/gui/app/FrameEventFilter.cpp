#include "gui/app/FrameEventFilter.h"

#include "gui/app/MainFrame.h"

#include <QApplication>

#include <QKeyEvent>
#include <QWidget>

namespace qarlin::gui {

FrameEventFilter::FrameEventFilter(MainFrame& frame, QObject* parent)
    : QObject(parent), m_frame(frame), m_navigator(frame) {}

bool FrameEventFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    // Modal dialogs run their own keys.
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != &m_frame)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // The key as it first reaches the focused control (or the frame when nothing has the focus),
    // not again on its way up to the parents when the control passed it on.
    QWidget* focused = QApplication::focusWidget();
    if (focused == nullptr)
        focused = &m_frame;
    if (widget == focused && m_navigator.navigate(focused, key->key()))
        return true;
    const QKeyCombination keys(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key()));
    if (m_frame.translateAccelerator(keys))
        return true;
    return FocusNavigator::isInertAccelerator(keys) && FocusNavigator::kindOf(focused) != FocusNavigator::Kind::Edit;
}

} // namespace qarlin::gui
