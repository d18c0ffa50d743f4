/*
 * Builds a fixed-size box of absolutely placed labels, two links and a closing button. The
 * constructor does nearly all the work in a fixed order: font first, then the dialog units made
 * from it, then the children placed by those units. A click on a link goes through LinkLabel to
 * the injected opener.
 */
#include "gui/help/AboutDialog.h"

#include "gui/booking/DialogUnits.h"
#include "gui/controls/Artwork.h"
#include "gui/controls/DialogPlacement.h"
#include "gui/help/LinkLabel.h"

#include "core/platform/SharedTexts.h"

#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace qarlin::gui {

namespace {

// The layout in dialog units: the content as it stands on the device, then a row for "返回".
constexpr int contentWidth = 190;
constexpr int contentHeight = 100;
constexpr int buttonWidth = 50;
constexpr int buttonHeight = 14;

// The parent owns the label. Plain text is forced because QLabel would otherwise guess the format
// and could read markup into a contact value.
QLabel* addLabel(QWidget* parent, const QString& text, const QRect& geometry, const QString& name = {}) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(geometry);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

} // namespace

AboutDialog::AboutDialog(QWidget* owner, UrlOpener openUrl, const ScreenScale& scale) : QDialog(owner) {
    setObjectName(u"AboutDialog"_s);
    setWindowTitle(u"关于卡林"_s);
    setFont(scale.dialogFont(9));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, background);
    setPalette(colours);
    setAutoFillBackground(true);
    // Units made before setFont would follow the old font and misplace every child.
    const DialogUnits units(font());

    const QRect iconPlace = units.rect(5, 17, 20, 20);
    auto* icon = new QLabel(this);
    icon->setObjectName(u"icon"_s);
    icon->setAccessibleName(texts::productName.toString()); // the program's icon, read by its name
    icon->setGeometry(iconPlace);
    icon->setPixmap(makeScaledIcon(Artwork::icon(IconId::Program), iconPlace.width(), iconPlace.height()));

    addLabel(this, u"卡林 v1.3"_s, units.rect(37, 10, 124, 8), u"version"_s);
    addLabel(this, u"邮箱:"_s, units.rect(0, 56, 28, 8), u"emailCaption"_s);
    // Both links need the opener, so it is copied and not moved here. The web link passes an empty
    // target and so opens its own text.
    m_emailLink = new LinkLabel(contactEmail(), u"mailto:"_s + contactEmail(), openUrl, this);
    m_emailLink->setObjectName(u"link"_s + QString::number(emailLinkId));
    m_emailLink->setGeometry(units.rect(28, 56, 115, 8));
    addLabel(this, u"网址:"_s, units.rect(0, 69, 28, 8), u"webCaption"_s);
    m_webLink = new LinkLabel(contactUrl(), QString(), openUrl, this);
    m_webLink->setObjectName(u"link"_s + QString::number(webLinkId));
    m_webLink->setGeometry(units.rect(28, 69, 155, 8));
    addLabel(this, u"QQ:"_s, units.rect(0, 82, 28, 8), u"qqCaption"_s);
    addLabel(this, contactQq(), units.rect(28, 82, 115, 8), u"qq"_s);

    auto* back = new QPushButton(u"返回"_s, this);
    back->setObjectName(u"back"_s);
    back->setDefault(true);
    // x is 190 - 50 - 4 = 136, which leaves 4 units at the right; the dialog height of 100 + 14 +
    // 4 = 118 leaves the same below.
    back->setGeometry(units.rect(contentWidth - buttonWidth - 4, contentHeight, buttonWidth, buttonHeight));
    connect(back, &QPushButton::clicked, this, &QDialog::accept);

    setFixedSize(units.x(contentWidth), units.y(contentHeight + buttonHeight + 4));
    // The links take the focus too; with one focused, Enter would open it instead of closing the
    // dialog.
    back->setFocus();
}

QString AboutDialog::contactEmail() {
    return QStringLiteral(QARLIN_CONTACT_EMAIL);
}

QString AboutDialog::contactUrl() {
    return QStringLiteral(QARLIN_CONTACT_URL);
}

QString AboutDialog::contactQq() {
    return QStringLiteral(QARLIN_CONTACT_QQ);
}

void AboutDialog::showEvent(QShowEvent* event) {
    centreOverOwner(*this, parentWidget());
    QDialog::showEvent(event);
}

} // namespace qarlin::gui
