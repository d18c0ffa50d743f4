/*
 * Waits while armed for a paint inside one window, then calls back from the event loop; a separate
 * static reporter prints the libraries mapped into the process and ends it.
 */
#include "StartupMarker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace qarlin::bench {

StartupMarker::StartupMarker(QWidget& window, std::function<void()> onPainted, bool armed)
    : m_window(window), m_onPainted(std::move(onPainted)), m_armed(armed) {
    // Installed on the application, which must already exist, so that paints of child widgets are
    // seen too.
    QCoreApplication::instance()->installEventFilter(this);
}

bool StartupMarker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && m_armed && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == &m_window) {
        // Cleared before queuing, so further paints in the same pass add no second call.
        m_armed = false;
        // After the paint itself, once it has reached the backing store.
        QTimer::singleShot(0, this, [this] { m_onPainted(); });
    }
    return QObject::eventFilter(watched, event);
}

void StartupMarker::reportAndExit(const char* what) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    QStringList libraries;
    if (maps.open(QIODevice::ReadOnly)) {
        QSet<QByteArray> seen;
        for (const QByteArray& line : maps.readAll().split('\n')) {
            const qsizetype slash = line.indexOf('/');
            if (slash < 0 || !line.contains(".so"))
                continue;
            // A library has a line per mapped segment; cut to the path, these are equal and the
            // set keeps one.
            const QByteArray path = line.mid(slash);
            if (!seen.contains(path)) {
                seen.insert(path);
                libraries.append(QString::fromUtf8(path.mid(path.lastIndexOf('/') + 1)));
            }
        }
    }
    std::printf("%s %s\n", what, libraries.join(QLatin1Char(';')).toUtf8().constData());
    // _Exit need not flush stdio, so a piped line could be lost without this.
    std::fflush(stdout);
    std::_Exit(0);
}

} // namespace qarlin::bench
