#pragma once

// What every gallery scene uses: a pinned clock, the image writer and a plain coloured scene.
#include "gui/controls/ScreenScale.h"

#include "core/platform/Clock.h"
#include "core/platform/NotificationScheduler.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QTimeZone>
#include <QWidget>

#include <cstdint>
#include <memory>

namespace qarlin::gui::gallery {

// A clock pinned to one local instant ("yyyy-MM-dd HH:mm" in Shanghai).
class GalleryClock final : public Clock {
public:
    explicit GalleryClock(const QString& local);
    std::int64_t nowMs() const override { return m_nowMs; }
    QTimeZone timeZone() const override { return m_zone; }
    std::int64_t secsAt(const QString& local) const;

private:
    QTimeZone m_zone;
    std::int64_t m_nowMs = 0;
};

// The gallery shows no reminders: nothing is ever shown or fired.
class SilentScheduler final : public NotificationScheduler {
public:
    Handle arm(const QDateTime&, const QString&, const QString&) override { return 1; }
    void withdraw(Handle) override {}
};

class Gallery final {
public:
    explicit Gallery(QString folder) : m_folder(std::move(folder)) {}

    // Shows `scene` (a top-level widget), gives `focus` the keyboard focus, lets everything
    // settle and saves the scene as NAME-DPI.png.
    void save(QWidget& scene, const QString& name, const ScreenScale& scale, QWidget* focus = nullptr);
    void saveImage(const QImage& image, const QString& name, const ScreenScale& scale);

    int failures() const { return m_failures; }

private:
    QString m_folder;
    int m_failures = 0;
};

// A top-level widget of `width` × `height` dialog pixels (scaled) filled with `colour`.
std::unique_ptr<QWidget> makeScene(const ScreenScale& scale, int width, int height, const QColor& colour);

} // namespace qarlin::gui::gallery
