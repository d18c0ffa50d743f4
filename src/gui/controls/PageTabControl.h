#pragma once

#include "gui/controls/TabCtrlBase.h"

#include <QColor>
#include <QSvgRenderer>

namespace qarlin::gui {

// The main window's page tabs: each tab a stretched image on black (dark when unselected, light
// when selected) with a centred label; the selected tab is drawn last, over its neighbours.
class PageTabControl final : public TabCtrlBase {
    Q_OBJECT

public:
    explicit PageTabControl(const ScreenScale& scale, QWidget* parent = nullptr);
    ~PageTabControl() override;

    static constexpr QColor selectedLabel{49, 48, 49};
    static constexpr QColor unselectedLabel{255, 255, 255};

protected:
    void doPaint(QPainter& painter) override;
    void drawBackground(QPainter& painter, const QRect& rect) override;
    void drawItemBackground(QPainter& painter, const QRect& rect, bool selected) override;
    void drawItem(QPainter& painter, const QRect& rect, bool selected, int index) override;

private:
    QSvgRenderer m_unselectedImage;
    QSvgRenderer m_selectedImage;
};

} // namespace qarlin::gui
