/*
 * Measures a font once on construction, then converts template coordinates to pixels from the two
 * stored base sizes.
 */
#include "gui/booking/DialogUnits.h"

#include <QFontMetrics>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace qarlin::gui {

namespace {

int mulDiv(int n, int numerator, int denominator) {
    const long long product = static_cast<long long>(n) * numerator;
    const long long half = denominator / 2;
    // Division truncates toward zero, so a negative product is negated before half is added: 6/4
    // gives 2, -6/4 gives -2.
    return static_cast<int>(product >= 0 ? (product + half) / denominator : -((-product + half) / denominator));
}

} // namespace

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"_s);
    // Dividing 52 letters by 26 gives twice the average, so a sum of 390 gives 15, then 8.
    m_baseX = std::max(1, (letters / 26 + 1) / 2);
    m_baseY = std::max(1, metrics.ascent() + metrics.descent());
}

int DialogUnits::x(int n) const {
    return mulDiv(n, m_baseX, 4);
}

int DialogUnits::y(int n) const {
    return mulDiv(n, m_baseY, 8);
}

// QRect corners are inclusive, hence the -1. With base 7, left 1 and width 2 cover pixels 2 to 4,
// three wide although x(2) is 4.
QRect DialogUnits::rect(int left, int top, int width, int height) const {
    // The corners are mapped, as the platform maps a dialog rectangle.
    return QRect(QPoint(x(left), y(top)), QPoint(x(left + width) - 1, y(top + height) - 1));
}

} // namespace qarlin::gui
