/*
 * Carries a number, two values and a guarded sender pointer through Qt's event queue.
 */
#include "gui/Messages.h"

#include <QCoreApplication>

namespace qarlin::gui {

MessageEvent::MessageEvent(QEvent::Type type, std::intptr_t wParam, std::intptr_t lParam, QObject* sender)
    : QEvent(type), m_wParam(wParam), m_lParam(lParam), m_sender(sender) {}

void MessageEvent::forwardTo(QObject* receiver) const {
    // Qt deletes a posted event after delivery, so each receiver needs its own heap copy.
    if (receiver != nullptr)
        QCoreApplication::postEvent(receiver, new MessageEvent(type(), m_wParam, m_lParam, m_sender.data()));
}

} // namespace qarlin::gui
