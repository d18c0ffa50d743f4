#pragma once

#include "gui/update/UpdateMode.h"

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace qarlin::gui {

// The modal dialogs the main frame runs, behind one small interface so that tests can answer
// them without a modal loop (or run the real ones and script only some). ModalFrameDialogs runs
// the program's own dialogs.
class FrameDialogs {
public:
    // How a run of the wait dialog ended: `code` QDialog::Accepted (ended normally) or Rejected
    // (cancelled); `result` 1 success, 0 failure.
    struct UpdateOutcome {
        int code = 0;
        int result = 0;
        QString detail = {}; // after a failure: what happened, a sentence a line
    };

    virtual ~FrameDialogs() = default;

    // The wait dialog over `owner`: Download installs a week first, ReloadOnly only reloads.
    // `reloadOnWorker` runs on the reload worker, `finishOnGui` on the GUI thread after it.
    virtual UpdateOutcome runUpdate(QWidget* owner, UpdateMode mode, std::function<void()> reloadOnWorker,
                                    std::function<void()> finishOnGui) = 0;
    // The exit confirmation: QDialog::Accepted, QDialog::Rejected or ExitDialog::MinimiseRunning.
    virtual int runExit(QWidget* owner) = 0;
    // The first start's question where the listings come from (FirstRunDialog).
    virtual void runFirstRun(QWidget* owner) { (void)owner; }
    // The settings dialog "设置": the keys of the settings it wrote (none when cancelled).
    virtual QStringList runSettings(QWidget* owner) {
        (void)owner;
        return {};
    }
    virtual void runHelp(QWidget* owner) = 0;
    virtual void runAbout(QWidget* owner) = 0;
};

} // namespace qarlin::gui
