#pragma once

#include "gui/app/FrameDialogs.h"
#include "gui/controls/ScreenScale.h"

namespace qarlin {
class ScheduleStore;
class Settings;
} // namespace qarlin

namespace qarlin::gui {

// The program's own dialogs at the frame's scale, each run modally: the wait dialog (listings
// source and proxy read from the settings at every run), the exit confirmation, help and About.
class ModalFrameDialogs final : public FrameDialogs {
public:
    ModalFrameDialogs(const ScheduleStore& store, Settings& settings, const ScreenScale& scale);

    UpdateOutcome runUpdate(QWidget* owner, UpdateMode mode, std::function<void()> reloadOnWorker,
                            std::function<void()> finishOnGui) override;
    int runExit(QWidget* owner) override;
    QStringList runSettings(QWidget* owner) override;
    void runFirstRun(QWidget* owner) override;
    void runHelp(QWidget* owner) override;
    void runAbout(QWidget* owner) override;

private:
    const ScheduleStore& m_store;
    Settings& m_settings;
    const ScreenScale m_scale;
};

} // namespace qarlin::gui
