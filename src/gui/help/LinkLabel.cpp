/*
 * Shows a text as one HTML link and opens its target through an injected function; mouse, keyboard
 * and direct calls all go through activate(), and the first success redraws the link.
 */
#include "gui/help/LinkLabel.h"

#include <QUrl>

using namespace Qt::StringLiterals;

namespace qarlin::gui {

LinkLabel::LinkLabel(const QString& text, QString target, UrlOpener openUrl, QWidget* parent)
    : QLabel(parent), m_text(text), m_target(target.isEmpty() ? text : std::move(target)),
      m_openUrl(std::move(openUrl)) {
    setTextFormat(Qt::RichText);
    setOpenExternalLinks(false);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
    // The link carries no address of its own: what is opened is the target, never a rewritten href.
    connect(this, &QLabel::linkActivated, this, [this] { activate(); });
    render();
}

bool LinkLabel::activate() {
    // An empty opener counts as a failure, and a failure leaves the colour alone.
    if (!m_openUrl || !m_openUrl(QUrl(m_target)))
        return false;
    if (!m_visited) {
        m_visited = true;
        render();
    }
    return true;
}

void LinkLabel::render() {
    const QColor colour = m_visited ? visitedColour : linkColour;
    // One arg() call fills both places, so "%20" in the text is not taken for a placeholder.
    setText(u"<a href=\"#open\" style=\"color:%1; text-decoration:underline\">%2</a>"_s.arg(colour.name(),
                                                                                            m_text.toHtmlEscaped()));
}

} // namespace qarlin::gui
