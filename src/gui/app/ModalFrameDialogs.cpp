/*
 * Runs each of the frame's dialogs as a local object: a method builds its dialog, blocks in exec()
 * and takes any result before the dialog is destroyed on return. An update run needs the most
 * assembly, since it first builds an UpdateService from the current settings and hands it to the
 * wait dialog along with the caller's two callbacks. Because exec() runs a nested event loop, the
 * frame still receives timers and queued calls while a dialog is open.
 */
#include "gui/app/ModalFrameDialogs.h"

#include "gui/app/ExitDialog.h"
#include "gui/help/AboutDialog.h"
#include "gui/help/HelpDialog.h"
#include "gui/settings/FirstRunDialog.h"
#include "gui/settings/SettingsDialog.h"
#include "gui/update/WaitDialog.h"

#include "core/platform/Settings.h"
#include "core/update/UpdateService.h"
#include "core/xmltv/XmltvGuideInstaller.h"

namespace qarlin::gui {

// The store and settings are kept by reference and must outlive this object.
ModalFrameDialogs::ModalFrameDialogs(const ScheduleStore& store, Settings& settings, const ScreenScale& scale)
    : m_store(store), m_settings(settings), m_scale(scale) {}

FrameDialogs::UpdateOutcome ModalFrameDialogs::runUpdate(QWidget* owner, UpdateMode mode,
                                                         std::function<void()> reloadOnWorker,
                                                         std::function<void()> finishOnGui) {
    DownloadOptions options;
    options.carrierProxy = m_settings.carrierProxy();
    // The listings source as the settings name it at this run: the archive, or a guide to import.
    const QString guide = m_settings.xmltvSource();
    // Only the chosen branch is evaluated, so options is moved from once; an empty guide setting
    // selects the archive.
    auto service = guide.isEmpty()
                       ? std::make_unique<UpdateService>(m_store, m_settings.scheduleArchiveUrl(), std::move(options))
                       : std::make_unique<UpdateService>(
                             m_store,
                             UpdateService::GuideSource{
                                 guide, std::make_shared<XmltvGuideInstaller>(m_store, m_settings.xmltvChannelMap())},
                             std::move(options));
    // The dialog takes ownership of the service, so service is null from here on.
    WaitDialog dialog(std::move(service), mode, std::move(reloadOnWorker), std::move(finishOnGui), owner, m_scale);
    const int code = dialog.exec();
    return {code, dialog.updateResult(), dialog.failureDetail()};
}

QStringList ModalFrameDialogs::runSettings(QWidget* owner) {
    SettingsDialog dialog(m_settings, owner, m_scale);
    // Any ending other than Accepted gives an empty list, whatever changedKeys() holds.
    return dialog.exec() == QDialog::Accepted ? dialog.changedKeys() : QStringList();
}

void ModalFrameDialogs::runFirstRun(QWidget* owner) {
    FirstRunDialog dialog(m_settings, owner, m_scale);
    dialog.exec();
}

int ModalFrameDialogs::runExit(QWidget* owner) {
    ExitDialog dialog(owner, m_scale);
    return dialog.exec();
}

void ModalFrameDialogs::runHelp(QWidget* owner) {
    HelpDialog dialog(owner, openWithDesktop, m_scale);
    dialog.exec();
}

void ModalFrameDialogs::runAbout(QWidget* owner) {
    AboutDialog dialog(owner, openWithDesktop, m_scale);
    dialog.exec();
}

} // namespace qarlin::gui
