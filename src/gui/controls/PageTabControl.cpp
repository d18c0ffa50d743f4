/*
 * Paints a tab strip from two SVG images, one for the selected tab and one for the rest. The
 * images reach past their tabs' rectangles and overlap, so the order of drawing decides which one
 * is on top. Within a tab the image comes first, then the icon, the label and the focus frame.
 */
#include "gui/controls/PageTabControl.h"

#include "gui/controls/Artwork.h"
#include "gui/controls/FocusRect.h"

#include <QPainter>

namespace qarlin::gui {

PageTabControl::PageTabControl(const ScreenScale& scale, QWidget* parent)
    : TabCtrlBase(scale, parent), m_unselectedImage(Artwork::path(IconId::PageTab)),
      m_selectedImage(Artwork::path(IconId::PageTabSelected)) {
    m_unselectedImage.setAspectRatioMode(Qt::IgnoreAspectRatio);
    m_selectedImage.setAspectRatioMode(Qt::IgnoreAspectRatio);
}

PageTabControl::~PageTabControl() = default;

void PageTabControl::doPaint(QPainter& painter) {
    drawBackground(painter, rect());
    const int selected = currentIndex();
    for (int i = 0; i < count(); ++i) {
        if (i == selected)
            continue;
        const QRect r = itemRect(i);
        drawItemBackground(painter, r, false);
        drawItem(painter, r, false, i);
    }
    // The index is -1 when no tab is current.
    if (selected >= 0) {
        const QRect r = itemRect(selected);
        drawItemBackground(painter, r, true);
        drawItem(painter, r, true, selected);
    }
}

void PageTabControl::drawBackground(QPainter& painter, const QRect& rect) {
    painter.fillRect(rect, Qt::black);
}

// Empty because the image in drawItem covers the tab; the base class requires the step.
void PageTabControl::drawItemBackground(QPainter&, const QRect&, bool) {}

void PageTabControl::drawItem(QPainter& painter, const QRect& rect, bool selected, int index) {
    const ScreenScale& scale = screenScale();
    QRect label = rect;
    // Moves only the top edge, so the label is centred over the margin too: a tab of 20 rows at y
    // = 2 gives a label area of 22 rows.
    label.setTop(0);
    label.adjust(2, 0, -2, 0);

    const QRect image = rect.adjusted(-scale.scaleX(2), -scale.scaleY(2), scale.scaleX(2), 0);
    QSvgRenderer& renderer = selected ? m_selectedImage : m_unselectedImage;
    // An image that failed to load is left out, and the label still appears.
    if (renderer.isValid())
        renderer.render(&painter, QRectF(image));

    const QIcon icon = tabIcon(index);
    if (!icon.isNull()) {
        const QSize size = iconSize();
        icon.paint(&painter, QRect(label.left(), label.top() + (label.height() - size.height()) / 2, size.width(),
                                   size.height()));
        // The text is centred in the space left beside the icon.
        label.setLeft(label.left() + size.width() + 2);
    }

    painter.save();
    painter.setFont(font());
    painter.setPen(selected ? selectedLabel : unselectedLabel);
    painter.drawText(label, Qt::AlignCenter | Qt::TextSingleLine, tabText(index));
    painter.restore();

    if (selected && hasFocus())
        drawFocusRect(painter, rect.adjusted(scale.scaleX(6), scale.scaleY(2), -scale.scaleX(6), -scale.scaleY(3)));
}

} // namespace qarlin::gui
