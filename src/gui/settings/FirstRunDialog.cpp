/*
 * Asks for one source of listings and stores the answer as a single setting. The three radio
 * buttons share the dialog as parent, so Qt keeps them exclusive, and choose() sets them from
 * code. Confirming runs accept(), which calls apply(): the checked button decides the key and the
 * text, Settings::accepted checks them, and the result is written through the Settings reference,
 * which must outlive the dialog. A refused value or a failed write leaves the dialog open with a
 * sentence in the problem label.
 */
#include "gui/settings/FirstRunDialog.h"

#include "gui/settings/ProblemLabel.h"

#include "core/platform/Settings.h"
#include "core/platform/SharedTexts.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace qarlin::gui {

FirstRunDialog::FirstRunDialog(Settings& settings, QWidget* owner, const ScreenScale& scale,
                               SettingsDialog::FileChooser chooseFile)
    : QDialog(owner), m_settings(settings), m_chooseFile(std::move(chooseFile)) {
    // The member is tested because the parameter has already been moved from. An empty
    // std::function would throw when the browse button calls it.
    if (!m_chooseFile)
        m_chooseFile = [](QWidget* parent, const QString& caption, const QString& start) {
            return QFileDialog::getOpenFileName(parent, caption, start);
        };
    setObjectName(u"FirstRunDialog"_s);
    setWindowTitle(texts::productName.toString());
    setFont(scale.dialogFont(9));
    auto* layout = new QVBoxLayout(this);
    auto* question = new QLabel(u"还没有节目表。节目表从哪里获取？"_s, this);
    question->setObjectName(u"question"_s);
    layout->addWidget(question);

    auto* grid = new QGridLayout;
    m_demo = new QRadioButton(u"演示服务器（本机的示例节目表）"_s, this);
    m_demo->setObjectName(u"demoChoice"_s);
    grid->addWidget(m_demo, 0, 0, 1, 3);
    m_archive = new QRadioButton(u"节目表压缩包地址"_s, this);
    m_archive->setObjectName(u"archiveChoice"_s);
    m_archiveUrl = new QLineEdit(this);
    m_archiveUrl->setObjectName(Settings::scheduleArchiveUrlKey);
    m_archiveUrl->setPlaceholderText(u"http://…/showtime.zip"_s);
    grid->addWidget(m_archive, 1, 0);
    grid->addWidget(m_archiveUrl, 1, 1, 1, 2);
    m_guide = new QRadioButton(u"XMLTV 节目指南"_s, this);
    m_guide->setObjectName(u"guideChoice"_s);
    m_guideSource = new QLineEdit(this);
    m_guideSource->setObjectName(Settings::xmltvSourceKey);
    m_guideSource->setPlaceholderText(u"地址或文件（.xml、.xml.gz）"_s);
    auto* browse = new QPushButton(u"浏览..."_s, this);
    browse->setObjectName(Settings::xmltvSourceKey + u"Browse"_s);
    // setText() does not emit textEdited, so the guide has to be chosen here explicitly. An empty
    // result means no file was picked and leaves both text and choice alone.
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen = m_chooseFile(this, u"选择 XMLTV 节目指南"_s, QString());
        if (!chosen.isEmpty()) {
            m_guideSource->setText(chosen);
            choose(Choice::Guide);
        }
    });
    grid->addWidget(m_guide, 2, 0);
    grid->addWidget(m_guideSource, 2, 1);
    grid->addWidget(browse, 2, 2);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    // Typing into a choice's field chooses it.
    connect(m_archiveUrl, &QLineEdit::textEdited, this, [this] { choose(Choice::Archive); });
    connect(m_guideSource, &QLineEdit::textEdited, this, [this] { choose(Choice::Guide); });

    m_problem = makeProblemLabel(this);
    layout->addWidget(m_problem);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(u"确定"_s, QDialogButtonBox::AcceptRole)->setObjectName(u"ok"_s);
    buttons->addButton(u"以后再说"_s, QDialogButtonBox::RejectRole)->setObjectName(u"later"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &FirstRunDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FirstRunDialog::reject);
    layout->addWidget(buttons);
    // One button is checked from the start; apply() takes "neither demo nor guide" to mean the
    // archive.
    choose(Choice::Demo);
    setMinimumWidth(scale.scaleX(440));
}

// Going from Demo to Archive, the first call does nothing, since Qt refuses to uncheck the checked
// button of an exclusive set; checking the archive button then clears the demo one.
void FirstRunDialog::choose(Choice choice) {
    m_demo->setChecked(choice == Choice::Demo);
    m_archive->setChecked(choice == Choice::Archive);
    m_guide->setChecked(choice == Choice::Guide);
}

// Null for a key other than these two, so callers that dereference the result must pass one of
// them.
QLineEdit* FirstRunDialog::field(const QString& key) const {
    return key == Settings::xmltvSourceKey          ? m_guideSource
           : key == Settings::scheduleArchiveUrlKey ? m_archiveUrl
                                                    : nullptr;
}

QString FirstRunDialog::problem() const {
    return m_problem->text();
}

bool FirstRunDialog::apply() {
    // The demo server is the built-in address, written so that it counts as chosen.
    const QString key = m_guide->isChecked() ? Settings::xmltvSourceKey : Settings::scheduleArchiveUrlKey;
    // The demo shares the archive's key, so its address is taken from Settings and text left in
    // the archive edit is ignored.
    const QString text = m_demo->isChecked() ? Settings::defaultScheduleArchiveUrl() : field(key)->text();
    // Blank text, such as three spaces, is refused here without asking Settings::accepted.
    const std::optional<QString> accepted = text.trimmed().isEmpty() ? std::nullopt : Settings::accepted(key, text);
    if (!accepted) {
        m_problem->setText(key == Settings::xmltvSourceKey
                               ? u"XMLTV 节目指南须是 http:// 或 https:// 地址，或一个可以读取的文件。"_s
                               : u"节目表压缩包地址须是带主机名的 http:// 或 https:// 地址。"_s);
        field(key)->setFocus(Qt::OtherFocusReason);
        return false;
    }
    // Stores the form Settings::accepted returned, which need not be the text as typed.
    if (!m_settings.write(key, *accepted)) {
        m_problem->setText(u"设置文件“"_s + m_settings.filePath() + u"”无法写入。"_s);
        return false;
    }
    return true;
}

void FirstRunDialog::accept() {
    if (apply())
        QDialog::accept();
}

} // namespace qarlin::gui
