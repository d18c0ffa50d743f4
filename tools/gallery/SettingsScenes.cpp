// The listings source's screens: the settings dialog, the first start's question and the failure
// box with its detail.
#include "Scenes.h"
#include "gui/MessageBoxes.h"
#include "gui/settings/FirstRunDialog.h"
#include "gui/settings/SettingsDialog.h"

#include "core/platform/Settings.h"
#include "core/update/UpdateService.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace qarlin::gui::gallery {

// Renders the settings dialog twice, the first start's question and the failure box, each in a
// block of its own so that one is destroyed before the next is built. The dialogs share one
// Settings object over a file in a temporary folder, so the zone set at the top must be in place
// before the first of them opens. The folder is declared before the settings and therefore
// outlives them.
void renderSettingsDialogs(Gallery& gallery, const ScreenScale& scale) {
    const QTemporaryDir config;
    Settings settings(config.filePath(u"Qarlin.conf"_s));
    settings.setTimeZone(u"Asia/Shanghai"_s);
    {
        SettingsDialog dialog(settings, nullptr, scale);
        gallery.save(dialog, u"settings-dialog"_s, scale);
    }
    {
        // The guide chosen, with a value refused.
        SettingsDialog dialog(settings, nullptr, scale);
        dialog.chooseGuide(true);
        dialog.field(Settings::xmltvSourceKey)->setText(u"/home/me/guide.xml.gz"_s);
        dialog.field(Settings::reminderLeadMinutesKey)->setText(u"90"_s);
        // The texts must be in their fields before this call, and the picture is taken after it to
        // show the outcome.
        dialog.apply();
        gallery.save(dialog, u"settings-dialog-refused"_s, scale);
    }
    {
        FirstRunDialog dialog(settings, nullptr, scale);
        gallery.save(dialog, u"first-run-dialog"_s, scale);
    }
    {
        // makeBox only builds the box, so its font and the detail text can still be set before
        // save() shows it.
        const std::unique_ptr<QMessageBox> box =
            QtMessageBoxes::makeBox(nullptr, QString::fromUtf16(UpdateService::failureMessage), u"卡林"_s,
                                    MessageBoxes::Icon::Warning, MessageBoxes::Buttons::Ok);
        box->setFont(scale.dialogFont());
        box->setInformativeText(
            u"已直接尝试 https://epg.example/guide.xml.gz。\n"
            u"服务器应答 HTTP 404（Not Found），发送了 153 字节，开头是：<html><body>Not Found</body></html>\n"
            u"节目指南未安装：cannot import /home/me/guide.xml: the guide is no XMLTV (line 2)。"_s);
        gallery.save(*box, u"update-failure-box"_s, scale);
    }
}

} // namespace qarlin::gui::gallery
