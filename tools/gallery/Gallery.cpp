/*
 * Shows widgets, takes their pictures and writes them as PNG files, counting those that could not
 * be written. save() brings a live widget to a settled state and passes its picture to
 * saveImage(), which can also be called directly with a finished image.
 */
#include "Gallery.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QPalette>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace qarlin::gui::gallery {

GalleryClock::GalleryClock(const QString& local) : m_zone("Asia/Shanghai") {
    m_nowMs = secsAt(local) * 1000;
}

std::int64_t GalleryClock::secsAt(const QString& local) const {
    const QDateTime at = QDateTime::fromString(local, u"yyyy-MM-dd HH:mm"_s);
    return QDateTime(at.date(), at.time(), m_zone).toSecsSinceEpoch();
}

void Gallery::save(QWidget& scene, const QString& name, const ScreenScale& scale, QWidget* focus) {
    scene.show();
    scene.activateWindow();
    QElapsedTimer waited;
    waited.start();
    // Waits for activation so that focus is drawn as in an active window, but gives up after two
    // seconds and takes the picture anyway.
    while (!scene.isActiveWindow() && waited.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    if (focus != nullptr)
        focus->setFocus(Qt::OtherFocusReason);
    // Lets the focus change and pending repaints take effect before the grab.
    QApplication::processEvents();
    saveImage(scene.grab().toImage(), name, scale);
    scene.hide();
}

void Gallery::saveImage(const QImage& image, const QString& name, const ScreenScale& scale) {
    // At 96 dpi the name "help-dialog" gives "help-dialog-96.png", so scales do not overwrite each
    // other.
    const QString path = m_folder + u'/' + name + u'-' + QString::number(scale.dpiX()) + u".png"_s;
    const bool ok = image.save(path);
    QTextStream(stdout) << (ok ? "wrote " : "FAILED to write ") << path << Qt::endl;
    m_failures += ok ? 0 : 1;
}

std::unique_ptr<QWidget> makeScene(const ScreenScale& scale, int width, int height, const QColor& colour) {
    auto scene = std::make_unique<QWidget>();
    scene->setFont(scale.dialogFont());
    scene->resize(scale.scaleX(width), scale.scaleY(height));
    QPalette palette = scene->palette();
    palette.setColor(QPalette::Window, colour);
    scene->setPalette(palette);
    scene->setAutoFillBackground(true);
    return scene;
}

} // namespace qarlin::gui::gallery
