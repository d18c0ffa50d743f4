/*
 * Turns a widget into an image and answers questions about its pixels, so a test can check what
 * was really drawn. The image from renderWidget() is passed to the scans, which clip their area to
 * it first. An area wholly outside the image therefore gives the empty answer: 0, -1, false or the
 * background colour.
 */
#include "gui/probe/WidgetProbe.h"

#include <QTest>

namespace qarlin::test {

bool showActive(QWidget& window) {
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

QImage renderWidget(QWidget& widget) {
    // RGB32 pixels read back with full alpha, as QColor::rgb() gives them, so the scans can
    // compare whole values.
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QColor pixelAt(const QImage& image, int x, int y) {
    return QColor(image.pixel(x, y));
}

int countColour(const QImage& image, const QRect& area, const QColor& colour) {
    const QRect inside = area.intersected(image.rect());
    const QRgb wanted = colour.rgb();
    int count = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += image.pixel(x, y) == wanted ? 1 : 0;
    return count;
}

int leftmostColumn(const QImage& image, const QRect& area, const QColor& colour) {
    const QRect inside = area.intersected(image.rect());
    const QRgb wanted = colour.rgb();
    // Columns form the outer loop, so the first match is already the leftmost one.
    for (int x = inside.left(); x <= inside.right(); ++x)
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            if (image.pixel(x, y) == wanted)
                return x;
    return -1;
}

bool hasInk(const QImage& image, const QRect& area, const QColor& background) {
    const QRect inside = area.intersected(image.rect());
    const QRgb plain = background.rgb();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (image.pixel(x, y) != plain)
                return true;
    return false;
}

namespace {

// Squared distance is enough for comparing and stays in range: at most 3 * 255 * 255 = 195075.
int distance(const QColor& a, const QColor& b) {
    const int r = a.red() - b.red();
    const int g = a.green() - b.green();
    const int bl = a.blue() - b.blue();
    return r * r + g * g + bl * bl;
}

} // namespace

QColor strongestInk(const QImage& image, const QRect& area, const QColor& background) {
    const QRect inside = area.intersected(image.rect());
    QColor strongest = background;
    int farthest = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c(image.pixel(x, y));
            const int d = distance(c, background);
            // Strictly greater, so among equally distant pixels the first in reading order wins.
            if (d > farthest) {
                farthest = d;
                strongest = c;
            }
        }
    }
    return strongest;
}

bool nearerTo(const QColor& colour, const QColor& a, const QColor& b) {
    // A tie counts as not nearer.
    return distance(colour, a) < distance(colour, b);
}

} // namespace qarlin::test
