#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QFont;

namespace qarlin::gui {

// Dialog layouts are given in dialog units: a quarter of the dialog font's average character
// width horizontally and an eighth of its line height vertically, so a layout grows with its font.
class DialogUnits final {
public:
    // Base units from the font's metrics: the average advance of the 52 Latin letters and the
    // font's height (ascent plus descent).
    explicit DialogUnits(const QFont& font);
    constexpr DialogUnits(int baseX, int baseY) : m_baseX(baseX), m_baseY(baseY) {}

    constexpr int baseX() const { return m_baseX; }
    constexpr int baseY() const { return m_baseY; }

    // Pixels of `units`, rounded to nearest.
    constexpr int x(int units) const { return roundedRatio(units * m_baseX, 4); }
    constexpr int y(int units) const { return roundedRatio(units * m_baseY, 8); }
    QPoint point(int x, int y) const { return {this->x(x), this->y(y)}; }
    QSize size(int width, int height) const { return {x(width), y(height)}; }
    QRect rect(int left, int top, int width, int height) const {
        return {point(left, top), point(left + width, top + height) - QPoint(1, 1)};
    }

private:
    static constexpr int roundedRatio(int value, int divisor) {
        return value < 0 ? -((-value + divisor / 2) / divisor) : (value + divisor / 2) / divisor;
    }

    int m_baseX = 4;
    int m_baseY = 8;
};

} // namespace qarlin::gui
