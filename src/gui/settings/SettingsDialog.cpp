/*
 * Edits the settings in one form and writes back just what differs from the values it opened with.
 * addField() builds each edit and records its opening value under the same key, so the form, the
 * checks and the writes are all driven by keys. chooseGuide() keeps the source buttons and the
 * enabled state of their fields in step. accept() closes the dialog only if apply() succeeds, and
 * apply() checks every changed value before it writes the first. The Settings object is held by
 * reference and must outlive the dialog.
 */
#include "gui/settings/SettingsDialog.h"

#include "gui/settings/ProblemLabel.h"

#include "core/platform/Settings.h"
#include "core/platform/SharedTexts.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeZone>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace qarlin::gui {

namespace {

// Why a value of a key is refused, in the window's words.
QString refusalOf(const QString& key) {
    if (key == Settings::scheduleArchiveUrlKey)
        return u"节目表压缩包地址须是带主机名的 http:// 或 https:// 地址。"_s;
    if (key == Settings::xmltvSourceKey)
        return u"XMLTV 节目指南须是 http:// 或 https:// 地址，或一个可以读取的文件。"_s;
    if (key == Settings::xmltvChannelMapKey)
        return u"频道对应文件须是一个可以读取的文件（留空则用默认的 xmltv-channels.ini）。"_s;
    if (key == Settings::carrierProxyKey)
        return u"代理须为空（不用代理）、主机[:端口]，或如 http://10.0.0.172:80 的代理地址。"_s;
    if (key == Settings::timeZoneKey)
        return u"时区须是 IANA 时区名，如 Asia/Shanghai（留空则用系统时区）。"_s;
    // Reached by whichever key is not matched above; of the keys apply() checks, that is the
    // reminder lead time.
    return u"提前提醒的分钟数须是 0 到 %1 的整数。"_s.arg(Settings::maxReminderLeadMinutes);
}

QString defaultChooser(QWidget* owner, const QString& caption, const QString& start) {
    return QFileDialog::getOpenFileName(owner, caption, start);
}

} // namespace

SettingsDialog::SettingsDialog(Settings& settings, QWidget* owner, const ScreenScale& scale, FileChooser chooseFile)
    : QDialog(owner), m_settings(settings), m_chooseFile(chooseFile ? std::move(chooseFile) : defaultChooser) {
    setObjectName(u"SettingsDialog"_s);
    setWindowTitle(u"设置 - "_s + texts::productName.toString());
    setFont(scale.dialogFont(9));

    auto* layout = new QVBoxLayout(this);

    auto* source = new QGroupBox(u"节目表来源"_s, this);
    auto* sourceLayout = new QFormLayout(source);
    m_archiveChoice = new QRadioButton(u"节目表压缩包地址"_s, source);
    m_archiveChoice->setObjectName(u"archiveChoice"_s);
    sourceLayout->addRow(m_archiveChoice, addField(Settings::scheduleArchiveUrlKey, settings.scheduleArchiveUrl()));
    m_guideChoice = new QRadioButton(u"XMLTV 节目指南"_s, source);
    m_guideChoice->setObjectName(u"guideChoice"_s);
    // Builds an edit with its browse button as one form row. The layout has no parent until
    // addRow() takes it, which also moves the edit into the group box.
    const auto withBrowse = [this, source](const QString& key, const QString& value, const QString& caption) {
        auto* row = new QHBoxLayout;
        row->addWidget(addField(key, value), 1);
        auto* browse = new QPushButton(u"浏览..."_s, source);
        browse->setObjectName(key + u"Browse"_s);
        // Key and caption are captured by value because the click comes long after these
        // references are gone. The explicit this-> is needed since the local button hides the
        // method of the same name.
        connect(browse, &QPushButton::clicked, this, [this, key, caption] { this->browse(key, caption); });
        row->addWidget(browse);
        return row;
    };
    sourceLayout->addRow(m_guideChoice,
                         withBrowse(Settings::xmltvSourceKey, settings.xmltvSource(), u"选择 XMLTV 节目指南"_s));
    field(Settings::xmltvSourceKey)->setPlaceholderText(u"地址或文件（.xml、.xml.gz）"_s);
    sourceLayout->addRow(u"频道对应文件"_s,
                         withBrowse(Settings::xmltvChannelMapKey, settings.xmltvChannelMap(), u"选择频道对应文件"_s));
    layout->addWidget(source);

    auto* other = new QFormLayout;
    other->addRow(u"代理"_s, addField(Settings::carrierProxyKey, settings.carrierProxy()));
    field(Settings::carrierProxyKey)->setPlaceholderText(u"不用代理"_s);
    // The zone is filled in only when the settings file sets it. Otherwise the edit stays blank
    // and the placeholder names the system zone, so a zone in use by default does not look like a
    // chosen one.
    const QString zone = settings.source(Settings::timeZoneKey) == Settings::Source::File
                             ? QString::fromUtf8(settings.timeZone().id())
                             : QString();
    other->addRow(u"节目表时区"_s, addField(Settings::timeZoneKey, zone));
    field(Settings::timeZoneKey)
        ->setPlaceholderText(u"系统时区（"_s + QString::fromUtf8(QTimeZone::systemTimeZoneId()) + u"）"_s);
    auto* zoneNote = new QLabel(u"节目表、日期和提醒都按这个时区读取。身在国外时保留节目表所写的时区"
                                u"（如 Asia/Shanghai），提醒仍会在正确的时刻到来。"_s,
                                this);
    zoneNote->setObjectName(u"zoneNote"_s);
    zoneNote->setWordWrap(true);
    other->addRow(QString(), zoneNote);
    other->addRow(u"提前提醒（分钟）"_s,
                  addField(Settings::reminderLeadMinutesKey, QString::number(settings.reminderLeadMinutes())));
    layout->addLayout(other);

    m_problem = makeProblemLabel(this);
    layout->addWidget(m_problem);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(u"确定"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"取消"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SettingsDialog::reject);
    layout->addWidget(buttons);

    // Needs both buttons and the three source fields to exist already. A non-empty guide setting
    // is what marks the guide as the source in use.
    chooseGuide(!settings.xmltvSource().isEmpty());
    // Watching one button is enough, since the two are exclusive siblings and picking the archive
    // unchecks the guide. chooseGuide() may re-enter itself through this signal, but the nested
    // call finds the buttons already set and the signal does not repeat.
    connect(m_guideChoice, &QRadioButton::toggled, this, [this](bool on) { chooseGuide(on); });
    setMinimumWidth(scale.scaleX(520));
}

// The opening value is stored beside the edit because apply() compares against it to tell an
// untouched field from a changed one.
QLineEdit* SettingsDialog::addField(const QString& key, const QString& value) {
    auto* edit = new QLineEdit(value, this);
    edit->setObjectName(key);
    m_fields.insert(key, edit);
    m_opened.insert(key, value);
    return edit;
}

// Null for a key that addField() has not seen, so a field must be added before it is used.
QLineEdit* SettingsDialog::field(const QString& key) const {
    return m_fields.value(key);
}

void SettingsDialog::chooseGuide(bool guide) {
    m_guideChoice->setChecked(guide);
    m_archiveChoice->setChecked(!guide);
    field(Settings::scheduleArchiveUrlKey)->setEnabled(!guide);
    field(Settings::xmltvSourceKey)->setEnabled(guide);
    field(Settings::xmltvChannelMapKey)->setEnabled(guide);
}

bool SettingsDialog::guideChosen() const {
    return m_guideChoice->isChecked();
}

QString SettingsDialog::problem() const {
    return m_problem->text();
}

void SettingsDialog::browse(const QString& key, const QString& caption) {
    const QString current = field(key)->text().trimmed();
    // The chooser starts in the current file's folder only for an absolute path: /srv/tv/guide.xml
    // gives /srv/tv on a Unix-like system, while a web address or a bare file name gives an empty
    // start.
    const QString start = QFileInfo(current).isAbsolute() ? QFileInfo(current).path() : QString();
    const QString chosen = m_chooseFile(this, caption, start);
    if (!chosen.isEmpty())
        field(key)->setText(chosen);
}

// Selecting the whole text lets the next keystroke replace the refused value.
void SettingsDialog::refuse(const QString& key, const QString& sentence) {
    m_problem->setText(sentence);
    field(key)->setFocus(Qt::OtherFocusReason);
    field(key)->selectAll();
}

bool SettingsDialog::apply() {
    // Cleared first, so changedKeys() never reports keys from an earlier attempt.
    m_changed.clear();
    const bool guide = guideChosen();
    // This must come before the loop. If the guide setting was empty at opening and is still
    // blank, the loop would skip it as unchanged, and the guide would pass as chosen without a
    // source.
    if (guide && field(Settings::xmltvSourceKey)->text().trimmed().isEmpty()) {
        refuse(Settings::xmltvSourceKey, refusalOf(Settings::xmltvSourceKey));
        return false;
    }
    // The archive's address is kept whichever source is chosen; the guide is written empty when
    // the archive is the choice.
    const QStringList keys{Settings::scheduleArchiveUrlKey, Settings::xmltvSourceKey, Settings::xmltvChannelMapKey,
                           Settings::carrierProxyKey,       Settings::timeZoneKey,    Settings::reminderLeadMinutesKey};
    // Accepted values are collected here and written later, so a refusal at the last key leaves
    // the settings file untouched by this call.
    QHash<QString, QString> values;
    for (const QString& key : keys) {
        const QString text = key == Settings::xmltvSourceKey && !guide ? QString() : field(key)->text();
        // A value left as it was is not checked again (the channel map's default need not exist)
        // nor written (a default stays a default).
        if (text.trimmed() == m_opened.value(key).trimmed())
            continue;
        const std::optional<QString> accepted = Settings::accepted(key, text);
        if (!accepted) {
            refuse(key, refusalOf(key));
            return false;
        }
        // The accepted form can equal the opening value even though the typed text did not; then
        // there is nothing to write.
        if (*accepted != m_opened.value(key))
            values.insert(key, *accepted);
    }
    // Walks the list rather than the hash, whose order is unspecified, so writes and changedKeys()
    // follow the fixed key order.
    for (const QString& key : keys) {
        if (!values.contains(key))
            continue;
        if (!m_settings.write(key, values.value(key))) {
            m_problem->setText(u"设置文件“"_s + m_settings.filePath() + u"”无法写入，设置未改变。"_s);
            return false;
        }
        m_changed.append(key);
    }
    m_problem->clear();
    return true;
}

void SettingsDialog::accept() {
    if (apply())
        QDialog::accept();
}

} // namespace qarlin::gui
