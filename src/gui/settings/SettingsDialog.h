#pragma once

#include "gui/controls/ScreenScale.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QLineEdit;
class QRadioButton;

namespace qarlin {
class Settings;
}

namespace qarlin::gui {

// "设置": where the listings come from (the archive's address, or an XMLTV guide's address or
// file with its channel map), the proxy, the zone the listings are written in and the reminder
// lead time. Every value is checked by Settings::accepted, as qarlin-cli config set checks it;
// 确定 writes the values that changed and closes, or names the first refused field and stays.
//
// Each edit is named after its setting's key (objectName "XmltvSource" …); the two source
// choices are "archiveChoice" and "guideChoice", the message line "problem".
class SettingsDialog final : public QDialog {
    Q_OBJECT

public:
    // Asks for a file (caption, folder to start in); empty when none was chosen. The default runs
    // QFileDialog; tests answer it.
    using FileChooser = std::function<QString(QWidget* owner, const QString& caption, const QString& start)>;

    SettingsDialog(Settings& settings, QWidget* owner, const ScreenScale& scale = ScreenScale::screen(),
                   FileChooser chooseFile = {});

    // The edit of `key`, and whether the guide (not the archive) is the chosen source.
    QLineEdit* field(const QString& key) const;
    void chooseGuide(bool guide);
    bool guideChosen() const;
    // The sentence under the fields after a refused 确定; empty otherwise.
    QString problem() const;

    // What 确定 does: checks every field; when all are accepted, writes those that changed and
    // returns true (the dialog is accepted), else says which field was refused and returns false.
    bool apply();
    // The keys apply() wrote.
    const QStringList& changedKeys() const { return m_changed; }

    void accept() override;

private:
    QLineEdit* addField(const QString& key, const QString& value);
    void browse(const QString& key, const QString& caption);
    void refuse(const QString& key, const QString& sentence);

    Settings& m_settings;
    FileChooser m_chooseFile;
    QHash<QString, QLineEdit*> m_fields;
    QHash<QString, QString> m_opened; // each key's value in use when the dialog opened
    QRadioButton* m_archiveChoice = nullptr;
    QRadioButton* m_guideChoice = nullptr;
    QLabel* m_problem = nullptr;
    QStringList m_changed;
};

} // namespace qarlin::gui
