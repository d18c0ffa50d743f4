#pragma once

#include <QWidget>

#include <cstdint>
#include <vector>

namespace qarlin::test {

// One private message as a parent widget received it.
struct ReceivedMessage {
    int type = 0;
    std::intptr_t wParam = 0;
    std::intptr_t lParam = 0;
    QObject* sender = nullptr;
};

// A parent widget that records every private message (MessageEvent) it receives, in order.
class MessageRecorder final : public QWidget {
public:
    explicit MessageRecorder(QWidget* parent = nullptr) : QWidget(parent) {}

    std::vector<ReceivedMessage> messages;

protected:
    bool event(QEvent* event) override;
};

} // namespace qarlin::test
