#include "gui/app/FrameEventFilter.h"

#include "gui/app/MainFrame.h"

#include <QKeyEvent>
#include <QWidget>

namespace qarlin::gui {

FrameEventFilter::FrameEventFilter(MainFrame& frame, QObject* parent) : QObject(parent), m_frame(frame) {}

bool FrameEventFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    // Modal dialogs run their own keys.
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != &m_frame)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const QKeyCombination keys(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key()));
    return m_frame.translateAccelerator(keys);
}

} // namespace qarlin::gui
