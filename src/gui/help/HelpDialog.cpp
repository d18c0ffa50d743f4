#include "gui/help/HelpDialog.h"

#include "gui/controls/DialogPlacement.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <mutex>

using namespace Qt::StringLiterals;

// The page lives in this static library; a library's resources must be registered by name.
static void registerHelpPage() {
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(help); });
}

namespace qarlin::gui {

HelpDialog::HelpDialog(QWidget* owner, UrlOpener openUrl, const ScreenScale& scale)
    : QDialog(owner), m_openUrl(std::move(openUrl)) {
    setObjectName(u"HelpDialog"_s);
    setWindowTitle(u"帮助"_s);
    setFont(scale.dialogFont(9));

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(u"helpView"_s);
    m_browser->setAccessibleName(windowTitle()); // the page has no label of its own
    m_browser->setOpenLinks(false);
    m_browser->setOpenExternalLinks(false);
    m_browser->setSource(pageUrl());
    connect(m_browser, &QTextBrowser::anchorClicked, this, &HelpDialog::followLink);

    auto* back = new QPushButton(u"返回"_s, this);
    back->setObjectName(u"back"_s);
    back->setDefault(true);
    connect(back, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(back);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(scale.scaleX(4), scale.scaleY(4), scale.scaleX(4), scale.scaleY(4));
    layout->addWidget(m_browser, 1);
    layout->addLayout(buttons);

    // A page-sized reading window over the frame, never larger than the screen's work area.
    QSize size(scale.scaleX(440), scale.scaleY(560));
    if (const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    resize(size);
    m_browser->setFocus();
}

QUrl HelpDialog::pageUrl() {
    registerHelpPage();
    return QUrl(u"qrc:/qarlin/help/Help.htm"_s);
}

void HelpDialog::followLink(const QUrl& url) {
    const QUrl target = m_browser->source().resolved(url);
    if (target.adjusted(QUrl::RemoveFragment) == m_browser->source().adjusted(QUrl::RemoveFragment)) {
        if (url.hasFragment())
            m_browser->scrollToAnchor(url.fragment());
        return;
    }
    if (m_openUrl)
        m_openUrl(target); // a link that cannot be opened leaves the page as it is
}

void HelpDialog::showEvent(QShowEvent* event) {
    centreOverOwner(*this, parentWidget());
    QDialog::showEvent(event);
}

} // namespace qarlin::gui
