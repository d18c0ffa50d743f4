#pragma once

#include "gui/controls/ScreenScale.h"
#include "gui/settings/SettingsDialog.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QRadioButton;

namespace qarlin {
class Settings;
}

namespace qarlin::gui {

// The first start's question, where the listings are to come from: the demo server, an archive
// address, or an XMLTV guide (address or file). 确定 writes the choice (checked as config set
// checks it); 以后再说 keeps the built-in default. The choices are "demoChoice",
// "archiveChoice" and "guideChoice", their edits named after their settings' keys.
class FirstRunDialog final : public QDialog {
    Q_OBJECT

public:
    enum class Choice { Demo, Archive, Guide };

    FirstRunDialog(Settings& settings, QWidget* owner, const ScreenScale& scale = ScreenScale::screen(),
                   SettingsDialog::FileChooser chooseFile = {});

    void choose(Choice choice);
    QLineEdit* field(const QString& key) const;
    QString problem() const;
    // What 确定 does: false (with the problem said) when the choice's value is refused.
    bool apply();

    void accept() override;

private:
    Settings& m_settings;
    SettingsDialog::FileChooser m_chooseFile;
    QRadioButton* m_demo = nullptr;
    QRadioButton* m_archive = nullptr;
    QRadioButton* m_guide = nullptr;
    QLineEdit* m_archiveUrl = nullptr;
    QLineEdit* m_guideSource = nullptr;
    QLabel* m_problem = nullptr;
};

} // namespace qarlin::gui
