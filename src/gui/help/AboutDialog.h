#pragma once

#include "gui/controls/ScreenScale.h"
#include "gui/help/UrlOpener.h"

#include <QColor>
#include <QDialog>
#include <QString>

namespace qarlin::gui {

class LinkLabel;

// "关于卡林": the product, its version and the maker's contact lines on light yellow. The e-mail
// address opens a new message ("mailto:" + address), the web address opens itself; each link is
// drawn in the visited colour once it was opened. "返回" and Escape close the dialog.
class AboutDialog final : public QDialog {
    Q_OBJECT

public:
    static constexpr QColor background{255, 255, 152};
    static constexpr int emailLinkId = 1031;
    static constexpr int webLinkId = 1032;

    explicit AboutDialog(QWidget* owner, UrlOpener openUrl = openWithDesktop,
                         const ScreenScale& scale = ScreenScale::screen());

    // The maker's contact values, fixed when the program is built.
    static QString contactEmail();
    static QString contactUrl();
    static QString contactQq();

    LinkLabel* emailLink() const { return m_emailLink; }
    LinkLabel* webLink() const { return m_webLink; }

protected:
    // Centred over the owner each time it opens (the owner may have moved since construction).
    void showEvent(QShowEvent* event) override;

private:
    LinkLabel* m_emailLink = nullptr;
    LinkLabel* m_webLink = nullptr;
};

} // namespace qarlin::gui
