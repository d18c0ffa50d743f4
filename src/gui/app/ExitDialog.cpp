/*
 * Lays out the exit question once, in the constructor, and ends its run with one of three results.
 * Positions are written in dialog units and converted through the dialog's own font, so that font
 * has to be set before any geometry is computed. Each button closes the dialog with its own
 * result, and showing the dialog only places it again.
 */
#include "gui/app/ExitDialog.h"

#include "gui/booking/DialogUnits.h"
#include "gui/controls/DialogPlacement.h"
#include "gui/controls/GradientButton.h"

#include "core/platform/SharedTexts.h"

#include <QLabel>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace qarlin::gui {

namespace {

// The layout in dialog units (160 × 162): the prompt, the warning in three lines, the question in
// two, the minimise button under them and the two answers at the bottom.
constexpr int dialogWidth = 160;
constexpr int dialogHeight = 162;
constexpr int textLeft = 7;
constexpr int textWidth = dialogWidth - 2 * textLeft;
constexpr int lineHeight = 10;

struct Line {
    const char16_t* text;
    int top;
};

// Each row becomes its own label, so the line breaks are fixed here, not by word wrap. Rows of one
// sentence are 12 units apart; the 18 from 48 to 66 set the question off from the warning.
constexpr Line lines[] = {
    {u"退出程序后，您预订的电视节目", 24},
    {u"播出时间到了的时候，不会收到", 36},
    {u"通知！", 48},
    {u"您确定要退出卡林", 66},
    {u"吗？", 78},
};

} // namespace

ExitDialog::ExitDialog(QWidget* owner, const ScreenScale& scale)
    : QDialog(owner), m_gradient(new GradientButton(scale, this)) {
    setObjectName(u"ExitDialog"_s);
    setWindowTitle(texts::productName.toString());
    setFont(scale.dialogFont(9));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, background);
    setPalette(colours);
    setAutoFillBackground(true);
    const DialogUnits units(font());

    auto* prompt = new QLabel(u"卡林提示您:"_s, this);
    prompt->setObjectName(u"label"_s + QString::number(promptLabelId));
    QFont bold = font();
    bold.setBold(true);
    prompt->setFont(bold);
    QPalette red = prompt->palette();
    red.setColor(QPalette::WindowText, promptColour);
    prompt->setPalette(red);
    prompt->setGeometry(units.rect(textLeft, 8, textWidth, lineHeight));
    int index = 0;
    for (const Line& line : lines) {
        auto* label = new QLabel(QString::fromUtf16(line.text), this);
        // The increment comes first, so the names run from line1 to line5.
        label->setObjectName(u"line"_s + QString::number(++index));
        label->setGeometry(units.rect(textLeft, line.top, textWidth, lineHeight));
    }

    m_minimise = new QPushButton(u"最小化运行"_s, this);
    m_minimise->setObjectName(u"button"_s + QString::number(MinimiseRunning));
    m_minimise->setAutoDefault(false); // Enter on it clicks it; it never takes over "确定"'s default
    m_minimise->setGeometry(units.rect(45, 98, 70, 16));
    m_gradient->attach(m_minimise);
    // The code is neither Accepted nor Rejected, so exec() returns it while QDialog emits neither
    // accepted() nor rejected().
    connect(m_minimise, &QPushButton::clicked, this, [this] { done(MinimiseRunning); });

    m_ok = new QPushButton(u"确定"_s, this);
    m_ok->setObjectName(u"ok"_s);
    m_ok->setDefault(true);
    // The answers span 20 to 70 and 90 to 140 of the 160 units, leaving 20 at each side and
    // between them.
    m_ok->setGeometry(units.rect(20, 138, 50, 16));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    m_cancel = new QPushButton(u"取消"_s, this);
    m_cancel->setObjectName(u"cancel"_s);
    m_cancel->setGeometry(units.rect(90, 138, 50, 16));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    setFixedSize(units.x(dialogWidth), units.y(dialogHeight));
    m_ok->setFocus();
}

ExitDialog::~ExitDialog() = default;

void ExitDialog::showEvent(QShowEvent* event) {
    centreOverOwner(*this, parentWidget());
    QDialog::showEvent(event);
}

} // namespace qarlin::gui
