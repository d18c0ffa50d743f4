#pragma once

#include "gui/controls/ScreenScale.h"
#include "gui/help/UrlOpener.h"

#include <QDialog>
#include <QUrl>

class QTextBrowser;

namespace qarlin::gui {

// The help page ("帮助"): the program's own Help.htm in a text browser that follows no link
// itself. A link to another place is handed to the desktop; a link to a place on the page
// scrolls there. "返回" and Escape close the dialog.
class HelpDialog final : public QDialog {
    Q_OBJECT

public:
    explicit HelpDialog(QWidget* owner, UrlOpener openUrl = openWithDesktop,
                        const ScreenScale& scale = ScreenScale::screen());

    // The help page in the resources.
    static QUrl pageUrl();
    QTextBrowser* browser() const { return m_browser; }

protected:
    // Centred over the owner each time it opens (the owner may have moved since construction).
    void showEvent(QShowEvent* event) override;

private:
    void followLink(const QUrl& url);

    UrlOpener m_openUrl;
    QTextBrowser* m_browser = nullptr;
};

} // namespace qarlin::gui
