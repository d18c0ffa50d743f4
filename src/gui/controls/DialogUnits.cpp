/*
 * Measures a font once, at construction, to get the two base units.
 */
#include "gui/controls/DialogUnits.h"

#include <QFont>
#include <QFontMetrics>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace qarlin::gui {

namespace {

int averageCharWidth(const QFontMetrics& metrics) {
    const int letters = metrics.horizontalAdvance(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"_s);
    // Halving last rounds to nearest: 390 pixels give 15, then 16 / 2 = 8, for a true average of
    // 7.5.
    return (letters / 26 + 1) / 2;
}

} // namespace

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    m_baseX = std::max(1, averageCharWidth(metrics));
    m_baseY = std::max(1, metrics.height());
}

} // namespace qarlin::gui
