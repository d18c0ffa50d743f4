#pragma once

#include "gui/app/DesktopApp.h"
#include "gui/app/FrameDialogs.h"
#include "gui/app/MainFrame.h"
#include "gui/app/ModalFrameDialogs.h"
#include "gui/app/SaveDelay.h"
#include "gui/probe/ScriptedMessageBoxes.h"

#include "core/platform/NotificationScheduler.h"
#include "core/platform/Settings.h"
#include "core/schedule/ScheduleStore.h"
#include "support/ManualClock.h"
#include "support/TempDataFolder.h"

#include <QDate>
#include <QDialog>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace qarlin::gui::test {

// Records what the reminder service arms; shows nothing.
class FakeScheduler final : public NotificationScheduler {
public:
    Handle arm(const QDateTime& due, const QString& title, const QString& text) override;
    void withdraw(Handle handle) override;
    int armedCount() const;
    // The texts armed so far, in turn.
    std::vector<QString> armedTexts() const;
    // What was armed last: when it is due and its text; nothing before the first arm.
    std::optional<std::pair<QDateTime, QString>> lastArmed() const;

private:
    mutable std::mutex m_mutex;
    std::vector<QString> m_armed;
    std::optional<std::pair<QDateTime, QString>> m_last;
    Handle m_next = 1;
};

// The save without being asked comes when the test says: fire() is what the delay's timers do
// once it has passed.
class ManualSaveDelay final : public SaveDelay {
public:
    void arm() override { m_armed = true; }
    void cancel() override { m_armed = false; }
    bool isArmed() const override { return m_armed; }
    // Emits due() when armed; false when nothing was due.
    bool fire();

private:
    bool m_armed = false;
};

// The frame's dialogs for tests: the wait dialog either runs for real (against a loopback
// server) or is scripted; exit answers come from a script; help and About are counted.
class TestDialogs final : public FrameDialogs {
public:
    TestDialogs(const ScheduleStore& store, Settings& settings);

    UpdateOutcome runUpdate(QWidget* owner, UpdateMode mode, std::function<void()> reloadOnWorker,
                            std::function<void()> finishOnGui) override;
    int runExit(QWidget* owner) override;
    // The settings dialog's run, scripted: the keys it wrote (none by default).
    QStringList runSettings(QWidget* owner) override { return settingsRun ? settingsRun(owner) : QStringList(); }
    void runFirstRun(QWidget*) override { ++firstRunRuns; }
    void runHelp(QWidget* owner) override;
    void runAbout(QWidget* owner) override;

    bool realUpdates = false;
    // A scripted run: the reload runs (on a thread, then the GUI half) when it ends Accepted with 1.
    UpdateOutcome scripted{QDialog::Accepted, 1};
    // Runs inside a scripted run, as the wait dialog's own loop would dispatch other events.
    std::function<void()> duringUpdate;
    std::vector<int> updateModes; // each run's UpdateMode as its number: 1 downloads, 0 reloads
    std::function<QStringList(QWidget*)> settingsRun;
    int firstRunRuns = 0;
    int maxDepth = 0;
    std::deque<int> exitAnswers; // empty: Rejected
    int exitRuns = 0;
    int helpRuns = 0;
    int aboutRuns = 0;

private:
    ModalFrameDialogs m_real;
    int m_depth = 0;
};

// A whole desktop program on a temporary data folder, with a manual clock (Wednesday
// 2011-04-13 12:00 in Shanghai, the week of Monday 2011-4-11), scripted boxes and dialogs.
class FrameFixture : public testing::Test {
protected:
    FrameFixture();
    ~FrameFixture() override;

    // The sample week of `monday` installed under programs/.
    void installWeek(QDate monday = QDate(2011, 4, 11));
    void writeBookings(const QByteArray& xml);

    MainFrame& build();
    MainFrame& frame() { return m_app->frame(); }
    DesktopApp& app() { return *m_app; }
    void destroy() { m_app.reset(); }

    // start() and the first update run to its end.
    void startAndSettle();
    // Waits until `count` update runs have ended.
    bool waitForUpdates(int count, int timeoutMs = 20000);
    // Lets queued calls run.
    static void settle();

    // The future bookable row of the shown programme list after `skip` others (selected), or -1.
    int selectFutureRow(int skip = 0);

    qarlin::test::TempDataFolder data;
    qarlin::test::ManualClock clock{"Asia/Shanghai", QStringLiteral("2011-04-13 12:00")};
    Settings settings{data.filePath(QStringLiteral("Qarlin.conf"))};
    ScriptedMessageBoxes boxes;
    FakeScheduler scheduler;
    ScheduleStore store{data.path(), clock};
    TestDialogs dialogs{store, settings};
    ManualSaveDelay saveDelay;
    ScreenScale scale{96, 96};     // the frame's, at build()
    bool desktopScheduler = false; // build() with the program's own D-Bus scheduler
    bool systemClock = false;      // build() with the program's own clock (in the settings' zone)
    // Set: build() with this scheduler instead of either.
    NotificationScheduler* customScheduler = nullptr;
    int finishedRuns = 0;
    std::vector<std::pair<int, int>> outcomes;

private:
    std::unique_ptr<DesktopApp> m_app;
};

} // namespace qarlin::gui::test
