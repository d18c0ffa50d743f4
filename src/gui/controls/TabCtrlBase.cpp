#include "gui/controls/TabCtrlBase.h"

#include "gui/controls/TabStripAccessible.h"

#include <QPainter>
#include <QWheelEvent>

namespace qarlin::gui {

TabCtrlBase::TabCtrlBase(const ScreenScale& scale, QWidget* parent) : QTabBar(parent), m_scale(scale) {
    // Screen readers see the widgets a strip hosts beside its tabs.
    TabStripAccessible::install();
    setDrawBase(false);
    setExpanding(false);
    setElideMode(Qt::ElideNone);
    setUsesScrollButtons(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TabCtrlBase::~TabCtrlBase() = default;

void TabCtrlBase::setItemSize(const QSize& size) {
    m_itemSize = size;
    // QTabBar lays its tabs out again when a tab's data changes.
    if (count() > 0)
        setTabText(0, tabText(0));
    updateGeometry();
    update();
}

void TabCtrlBase::setMinTabWidth(int width) {
    m_minTabWidth = width;
    if (count() > 0)
        setTabText(0, tabText(0));
    updateGeometry();
    update();
}

QSize TabCtrlBase::tabSizeHint(int index) const {
    if (!m_itemSize.isEmpty())
        return {m_itemSize.width(), m_itemSize.height() + raiseMargin()};
    const QFontMetrics metrics = fontMetrics();
    int width = metrics.horizontalAdvance(tabText(index)) + m_scale.scaleX(12);
    if (!tabIcon(index).isNull())
        width += iconSize().width() + 3;
    const int height = metrics.height() + m_scale.scaleY(6);
    return {qMax(width, m_minTabWidth), height + raiseMargin()};
}

QSize TabCtrlBase::minimumTabSizeHint(int index) const {
    return tabSizeHint(index);
}

QRect TabCtrlBase::itemRect(int index) const {
    const QRect tab = tabRect(index);
    if (!tab.isValid())
        return {};
    return tab.adjusted(0, raiseMargin(), 0, 0);
}

int TabCtrlBase::tabRowBottom() const {
    if (count() == 0)
        return 0;
    const QRect last = itemRect(count() - 1);
    return last.top() + last.height();
}

void TabCtrlBase::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    doPaint(painter);
}

void TabCtrlBase::doPaint(QPainter& painter) {
    drawBackground(painter, rect());
    const int selected = currentIndex();
    for (int i = 0; i < count(); ++i) {
        const QRect r = itemRect(i);
        drawItemBackground(painter, r, i == selected);
        drawItem(painter, r, i == selected, i);
    }
}

void TabCtrlBase::wheelEvent(QWheelEvent* event) {
    // The strip does not turn its tabs with the wheel (nor with the turns that a page's list at
    // the end of its range lets through); the turn goes on to the parent.
    event->ignore();
}

} // namespace qarlin::gui
