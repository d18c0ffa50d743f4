#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

namespace qarlin::test {

// Shows a top-level widget and waits until it is the active window, so focus works.
bool showActive(QWidget& window);

// What the widget shows now, as an opaque 32-bit image of its own size.
QImage renderWidget(QWidget& widget);

QColor pixelAt(const QImage& image, int x, int y);

// How many pixels inside `area` have exactly `colour`.
int countColour(const QImage& image, const QRect& area, const QColor& colour);

// The leftmost column inside `area` holding a pixel of `colour`, or -1.
int leftmostColumn(const QImage& image, const QRect& area, const QColor& colour);

// True when some pixel inside `area` differs from `background`.
bool hasInk(const QImage& image, const QRect& area, const QColor& background);

// The pixel inside `area` that differs most from `background` (the core of a label's strokes),
// or `background` itself when nothing differs.
QColor strongestInk(const QImage& image, const QRect& area, const QColor& background);

// True when `colour` lies nearer to `a` than to `b` (RGB distance).
bool nearerTo(const QColor& colour, const QColor& a, const QColor& b);

} // namespace qarlin::test
