#pragma once

#include <QRect>

class QPainter;

namespace qarlin::gui {

// The keyboard focus frame: a one-pixel dotted frame just inside `rect` that inverts every other
// pixel of what lies under it, so it shows on any background and drawing it twice removes it.
// Needs a raster paint device (widgets, images, pixmaps).
void drawFocusRect(QPainter& painter, const QRect& rect);

} // namespace qarlin::gui
