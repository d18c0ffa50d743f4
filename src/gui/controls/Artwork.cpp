/*
 * Turns image ids into resource paths under one prefix and draws the files behind them at an exact
 * pixel size. Each non-empty path is built by resourcePath, which registers the resources first,
 * so even the first image asked for can be opened. scaledIcon goes through QIcon, makeScaledIcon
 * and the pixmap cache, while render draws the SVG directly and keeps nothing.
 */
#include "gui/controls/Artwork.h"

#include <QFile>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <mutex>

using namespace Qt::StringLiterals;

// The resources live in this static library; a library's resources must be registered by name.
static void registerArtwork() {
    // Kept outside the namespace because Q_INIT_RESOURCE declares a function that has to be found
    // at global scope.
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(artwork); });
}

namespace qarlin::gui {

namespace {

QString resourcePath(const QString& relative) {
    registerArtwork();
    return u":/qarlin/"_s + relative;
}

} // namespace

QString Artwork::path(IconId id) {
    switch (id) {
    case IconId::Program:
        return resourcePath(u"icons/128-program.svg"_s);
    case IconId::MarkBooked:
        return resourcePath(u"icons/203-booked.svg"_s);
    case IconId::MarkRule:
        return resourcePath(u"icons/207-rule.svg"_s);
    case IconId::MarkStarted:
        return resourcePath(u"icons/209-started.svg"_s);
    case IconId::BoxClear:
        return resourcePath(u"icons/210-box-clear.svg"_s);
    case IconId::BoxTicked:
        return resourcePath(u"icons/211-box-ticked.svg"_s);
    case IconId::PageTab:
        return resourcePath(u"icons/214-page-tab.svg"_s);
    case IconId::PageTabSelected:
        return resourcePath(u"icons/215-page-tab-selected.svg"_s);
    }
    // Reached only for a number cast to IconId that matches no enumerator; the empty path then
    // yields no image.
    return {};
}

QString Artwork::path(BitmapId id) {
    switch (id) {
    case BitmapId::WaitStripes:
        return resourcePath(u"bitmaps/221-wait-stripes.svg"_s);
    }
    return {};
}

QString Artwork::path(ToolBarImage image) {
    switch (image) {
    case ToolBarImage::Save:
        return resourcePath(u"toolbar/0-save.svg"_s);
    case ToolBarImage::Book:
        return resourcePath(u"toolbar/1-book.svg"_s);
    case ToolBarImage::Unbook:
        return resourcePath(u"toolbar/2-unbook.svg"_s);
    case ToolBarImage::PreviousBooking:
        return resourcePath(u"toolbar/3-previous-booking.svg"_s);
    case ToolBarImage::NextBooking:
        return resourcePath(u"toolbar/4-next-booking.svg"_s);
    case ToolBarImage::CurrentProgramme:
        return resourcePath(u"toolbar/5-current-programme.svg"_s);
    case ToolBarImage::Help:
        return resourcePath(u"toolbar/6-help.svg"_s);
    }
    return {};
}

QPixmap Artwork::scaledIcon(IconId id, int width, int height) {
    // Id and both sizes make up the key, so BoxTicked at 12 by 12 is kept as
    // "qarlin-icon-211-12x12" and other sizes get entries of their own.
    const QString key = u"qarlin-icon-%1-%2x%3"_s.arg(static_cast<int>(id)).arg(width).arg(height);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = makeScaledIcon(icon(id), width, height);
    // A failed drawing is not cached, so the next call tries again.
    if (!pixmap.isNull())
        QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QImage Artwork::render(const QString& path, QSize size) {
    if (size.isEmpty())
        return {};
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, and the SVG may not cover them all.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

QPixmap makeScaledIcon(const QIcon& source, int width, int height) {
    if (source.isNull() || width <= 0 || height <= 0)
        return {};
    const QSize size(width, height);
    QPixmap best = source.pixmap(size, 1.0);
    if (best.isNull())
        return {};
    QImage image = best.toImage();
    // QIcon may return a pixmap smaller than requested, so the exact size is enforced here.
    if (image.size() != size)
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPixmap copy = QPixmap::fromImage(image);
    // With a ratio of 1 the pixmap covers width by height units when painted, whatever the
    // screen's ratio.
    copy.setDevicePixelRatio(1.0);
    return copy;
}

} // namespace qarlin::gui
