/*
 * Copies the fields of a MessageEvent into messages and consumes it, while other events take
 * QWidget's normal path.
 */
#include "gui/probe/MessageRecorder.h"

#include "gui/Messages.h"

namespace qarlin::test {

bool MessageRecorder::event(QEvent* event) {
    if (auto* message = dynamic_cast<gui::MessageEvent*>(event)) {
        messages.push_back({message->type(), message->wParam(), message->lParam(), message->sender()});
        return true;
    }
    return QWidget::event(event);
}

} // namespace qarlin::test
