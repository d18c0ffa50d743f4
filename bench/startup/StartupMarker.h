#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace qarlin::bench {

// Calls a function once, when the window or one of its children has been painted for the first
// time after arm() (armed from the start, or not).
class StartupMarker final : public QObject {
public:
    StartupMarker(QWidget& window, std::function<void()> onPainted, bool armed = true);

    void arm() { m_armed = true; }

    // Writes "<what> <library>;<library>;...\n" (every shared library mapped into the process) to
    // stdout and ends the process at once, without tearing anything down.
    [[noreturn]] static void reportAndExit(const char* what);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_window;
    std::function<void()> m_onPainted;
    bool m_armed;
};

} // namespace qarlin::bench
