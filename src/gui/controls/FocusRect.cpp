/*
 * Walks the four edges of the rectangle once and inverts the pixels whose offset from its top-left
 * corner is even, leaving the caller's painter state as it was.
 */
#include "gui/controls/FocusRect.h"

#include <QPainter>

namespace qarlin::gui {

void drawFocusRect(QPainter& painter, const QRect& rect) {
    if (rect.isEmpty())
        return;
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.setPen(Qt::NoPen);
    const int left = rect.left();
    const int top = rect.top();
    const int right = rect.right();
    const int bottom = rect.bottom();
    const auto dot = [&](int x, int y) {
        if (((x - left) + (y - top)) % 2 == 0)
            painter.fillRect(QRect(x, y, 1, 1), Qt::black);
    };
    for (int x = left; x <= right; ++x) {
        dot(x, top);
        if (bottom != top)
            dot(x, bottom);
    }
    // The corners belong to the rows above: inverting one twice would bring its old colour back.
    for (int y = top + 1; y < bottom; ++y) {
        dot(left, y);
        if (right != left)
            dot(right, y);
    }
    painter.restore();
}

} // namespace qarlin::gui
