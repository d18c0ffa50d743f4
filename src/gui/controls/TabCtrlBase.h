#pragma once

#include "gui/controls/ScreenScale.h"

#include <QTabBar>

namespace qarlin::gui {

// A tab strip that paints itself completely through four overridable steps, while QTabBar keeps
// the tab layout, hit testing, selection, keys and the currentChanged signal. Tabs sit below a
// margin of scaleY(2) at the top, into which a selected tab may rise.
class TabCtrlBase : public QTabBar {
    Q_OBJECT

public:
    explicit TabCtrlBase(const ScreenScale& scale, QWidget* parent = nullptr);
    ~TabCtrlBase() override;

    // Every tab gets this size (empty: each tab is as wide as its label needs).
    void setItemSize(const QSize& size);
    QSize itemSize() const { return m_itemSize; }
    // The narrowest a label-sized tab may be, in pixels (not scaled).
    void setMinTabWidth(int width);

    // The rectangle that tab `index` is drawn in (left of the strip when scrolled out of view).
    QRect itemRect(int index) const;
    // The bottom edge (exclusive) of the last tab, 0 without tabs: the page area starts there.
    int tabRowBottom() const;

    const ScreenScale& screenScale() const { return m_scale; }

protected:
    // The whole strip; the default draws the background, then each tab in index order.
    virtual void doPaint(QPainter& painter);
    virtual void drawBackground(QPainter& painter, const QRect& rect) = 0;
    virtual void drawItemBackground(QPainter& painter, const QRect& rect, bool selected) = 0;
    virtual void drawItem(QPainter& painter, const QRect& rect, bool selected, int index) = 0;

    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;

private:
    int raiseMargin() const { return m_scale.scaleY(2); }

    ScreenScale m_scale;
    QSize m_itemSize;
    int m_minTabWidth = 0;
};

} // namespace qarlin::gui
