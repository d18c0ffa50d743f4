#include "gui/controls/ScreenScale.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>

#include <cmath>

using namespace Qt::StringLiterals;

namespace qarlin::gui {

ScreenScale ScreenScale::screen() {
    static const ScreenScale cached = [] {
        const QScreen* primary = QGuiApplication::primaryScreen();
        if (primary == nullptr)
            return ScreenScale();
        return ScreenScale(static_cast<int>(std::lround(primary->logicalDotsPerInchX())),
                           static_cast<int>(std::lround(primary->logicalDotsPerInchY())));
    }();
    return cached;
}

QFont ScreenScale::dialogFont(int points) const {
    QFont font;
    // SimSun is rarely installed outside its home system; the CJK faces after it cover the same
    // characters.
    font.setFamilies({u"宋体"_s, u"SimSun"_s, u"WenQuanYi Micro Hei"_s, u"Noto Sans CJK SC"_s, u"Noto Sans SC"_s});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize((points * m_dpiY + 36) / 72);
    return font;
}

} // namespace qarlin::gui
