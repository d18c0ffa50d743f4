/*
 * Puts a text field, a status label and a close button in one row and turns key presses into
 * signals. An event filter on the field catches Enter and Escape before the field handles them.
 * PreviewPage answers findRequested by reading text(), walking its programme rows and calling
 * showFound() with the outcome.
 */
#include "gui/preview/FindBar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace qarlin::gui {

namespace {

const QString findName = u"查找"_s;
const QString closeName = u"关闭查找"_s;

} // namespace

FindBar::FindBar(const ScreenScale& scale, QWidget* parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_status(new QLabel(this)), m_close(new QToolButton(this)) {
    setObjectName(u"findBar"_s);
    m_edit->setObjectName(u"findText"_s);
    m_edit->setPlaceholderText(QString::fromUtf16(placeholderText));
    m_edit->setAccessibleName(findName);
    m_edit->installEventFilter(this);
    m_status->setObjectName(u"findStatus"_s);
    m_close->setObjectName(u"findClose"_s);
    m_close->setText(u"×"_s);
    m_close->setAccessibleName(closeName);
    m_close->setToolTip(closeName);
    m_close->setAutoRaise(true);
    m_close->setFocusPolicy(Qt::NoFocus); // Escape closes from the keyboard

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, scale.scaleY(1), 0, scale.scaleY(1));
    layout->setSpacing(scale.scaleX(4));
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_status);
    layout->addWidget(m_close);
    setFocusProxy(m_edit);

    connect(m_close, &QToolButton::clicked, this, &FindBar::closeRequested);
    // A changed text is a new search: what the last one found no longer applies.
    connect(m_edit, &QLineEdit::textEdited, this, [this] { m_status->clear(); });
}

QString FindBar::text() const {
    return m_edit->text();
}

// Shown first, because a hidden widget cannot take the focus. PreviewPage lays itself out after
// this call, since its layout reserves no room for a hidden bar.
void FindBar::open() {
    show();
    m_edit->setFocus(Qt::ShortcutFocusReason);
    m_edit->selectAll();
}

void FindBar::showFound(bool found) {
    // A hit gives an empty string, which the description below copies, so an earlier failure is
    // dropped there too.
    m_status->setText(found ? QString() : QString::fromUtf16(notFoundText));
    // Screen readers hear the outcome with the field they are in.
    m_edit->setAccessibleDescription(m_status->text());
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_edit || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Only Shift is tested: the keypad's Enter carries a modifier of its own and still emits
        // true, while Shift+Enter emits false.
        Q_EMIT findRequested(!key->modifiers().testFlag(Qt::ShiftModifier));
        return true;
    case Qt::Key_Escape:
        Q_EMIT closeRequested();
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

} // namespace qarlin::gui
