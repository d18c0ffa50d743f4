#pragma once

#include <QFont>

namespace qarlin::gui {

// Screen measures are given in pixels at 96 dots per inch and converted to the screen's dots per
// inch: sign(n) × ((|n| × dpi + 48) / 96) in integer arithmetic. Controls take the scale they
// draw at through their constructors; `screen()` is the screen's own, read once per process.
class ScreenScale final {
public:
    constexpr ScreenScale() = default;
    constexpr ScreenScale(int dpiX, int dpiY) : m_dpiX(dpiX), m_dpiY(dpiY) {}

    // The primary screen's logical dots per inch, read on the first call and kept (96 × 96
    // when there is no screen).
    static ScreenScale screen();

    static constexpr int scale(int n, int dpi) {
        const int magnitude = n < 0 ? -n : n;
        const int scaled = (magnitude * dpi + 48) / 96;
        return n < 0 ? -scaled : scaled;
    }

    constexpr int scaleX(int n) const { return scale(n, m_dpiX); }
    constexpr int scaleY(int n) const { return scale(n, m_dpiY); }
    constexpr int dpiX() const { return m_dpiX; }
    constexpr int dpiY() const { return m_dpiY; }

    // The dialogs' font at this scale: "宋体" where it exists, else the system's CJK font, sized in
    // pixels so that `points` come out right at dpiY.
    QFont dialogFont(int points = 9) const;

    friend constexpr bool operator==(const ScreenScale&, const ScreenScale&) = default;

private:
    int m_dpiX = 96;
    int m_dpiY = 96;
};

} // namespace qarlin::gui
