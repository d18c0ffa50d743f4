#pragma once

#include <QFont>
#include <QRect>

namespace qarlin::gui {

// Dialog units of a page laid out in a dialog template: a horizontal unit is a quarter of the
// font's average character width, a vertical unit an eighth of its height. The average width is
// taken as the dialog manager takes it, over the 52 letters A–Z and a–z, rounded to the nearest
// pixel; the height is the font's ascent plus descent.
class DialogUnits final {
public:
    explicit DialogUnits(const QFont& font);
    DialogUnits(int baseX, int baseY) : m_baseX(baseX), m_baseY(baseY) {}

    int baseX() const { return m_baseX; }
    int baseY() const { return m_baseY; }

    // n × base / 4 (or / 8), rounded half away from zero, as the platform's MulDiv does.
    int x(int n) const;
    int y(int n) const;
    // A rectangle given in dialog units (left, top, width, height); its corners are mapped.
    QRect rect(int left, int top, int width, int height) const;

private:
    int m_baseX = 1;
    int m_baseY = 1;
};

} // namespace qarlin::gui
