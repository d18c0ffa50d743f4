/*
 * Builds the desktop program on test doubles and drives it through its updates. The fixture passes
 * its clock, settings, boxes, dialogs and scheduler to DesktopApp by pointer, and the doubles
 * record what the program asks of them. A test sets the fixture's fields before build(), then
 * starts the program and waits on the count of finished updates.
 */
#include "FrameFixture.h"

#include "SampleWeekWriter.h"
#include "gui/preview/PreviewPage.h"
#include "gui/preview/ProgramListBox.h"

#include <QApplication>
#include <QTest>

#include <thread>

using namespace Qt::StringLiterals;

namespace qarlin::gui::test {

// The lock is needed because reminders are armed from another thread while the test reads the
// records.
NotificationScheduler::Handle FakeScheduler::arm(const QDateTime& due, const QString&, const QString& text) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_armed.push_back(text);
    m_last.emplace(due, text);
    return m_next++;
}

std::optional<std::pair<QDateTime, QString>> FakeScheduler::lastArmed() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_last;
}

// Withdrawing leaves the records alone, so the counts and texts include reminders withdrawn since.
void FakeScheduler::withdraw(Handle) {}

std::vector<QString> FakeScheduler::armedTexts() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_armed;
}

int FakeScheduler::armedCount() const {
    std::lock_guard<std::mutex> guard(m_mutex);
    return static_cast<int>(m_armed.size());
}

bool ManualSaveDelay::fire() {
    if (!m_armed)
        return false;
    // Disarmed before the signal, so that a slot which arms the delay again is not undone.
    m_armed = false;
    Q_EMIT due();
    return true;
}

TestDialogs::TestDialogs(const ScheduleStore& store, Settings& settings)
    : m_real(store, settings, ScreenScale(96, 96)) {}

FrameDialogs::UpdateOutcome TestDialogs::runUpdate(QWidget* owner, UpdateMode mode,
                                                   std::function<void()> reloadOnWorker,
                                                   std::function<void()> finishOnGui) {
    updateModes.push_back(static_cast<int>(mode)); // 1 downloads, 0 reloads
    // A run started inside another raises the depth to 2, which maxDepth keeps after both have
    // ended.
    maxDepth = std::max(maxDepth, ++m_depth);
    UpdateOutcome outcome = scripted;
    if (realUpdates) {
        outcome = m_real.runUpdate(owner, mode, std::move(reloadOnWorker), std::move(finishOnGui));
    } else {
        if (outcome.code == QDialog::Accepted && outcome.result == 1) {
            // The reload gets its own thread and is joined before the GUI half, so it must not
            // wait for the GUI thread, which is blocked here.
            std::thread worker(reloadOnWorker);
            worker.join();
            finishOnGui();
        }
        if (duringUpdate)
            duringUpdate();
    }
    --m_depth;
    return outcome;
}

int TestDialogs::runExit(QWidget*) {
    ++exitRuns;
    if (exitAnswers.empty())
        return QDialog::Rejected;
    const int answer = exitAnswers.front();
    exitAnswers.pop_front();
    return answer;
}

void TestDialogs::runHelp(QWidget*) {
    ++helpRuns;
}

void TestDialogs::runAbout(QWidget*) {
    ++aboutRuns;
}

FrameFixture::FrameFixture() = default;

FrameFixture::~FrameFixture() {
    // The program holds pointers to the fixture's members, so it has to go before them.
    m_app.reset();
}

void FrameFixture::installWeek(QDate monday) {
    const QString folder = store.programsFolder() + u"/"_s + ScheduleStore::weekKey(monday);
    QString error;
    ASSERT_TRUE(tools::SampleWeekWriter(monday).writeAll(folder, &error)) << error.toStdString();
}

void FrameFixture::writeBookings(const QByteArray& xml) {
    data.write(u"tv.qdx"_s, xml);
}

MainFrame& FrameFixture::build() {
    DesktopOptions options;
    options.dataFolder = data.path();
    options.clock = systemClock ? nullptr : &clock;
    options.boxes = &boxes;
    // A custom scheduler wins over desktopScheduler; null leaves the choice to the program.
    options.scheduler = customScheduler ? customScheduler : desktopScheduler ? nullptr : &scheduler;
    options.settings = &settings;
    options.dialogs = &dialogs;
    options.scale = scale;
    options.saveDelay = &saveDelay;
    m_app = std::make_unique<DesktopApp>(std::move(options));
    QObject::connect(&m_app->frame(), &MainFrame::updateFinished, &m_app->frame(), [this](int code, int result) {
        // The count runs on across destroy() and a second build(), so waitForUpdates() takes a
        // total, not the runs since the last start.
        ++finishedRuns;
        outcomes.emplace_back(code, result);
    });
    return m_app->frame();
}

void FrameFixture::startAndSettle() {
    m_app->start();
    ASSERT_TRUE(waitForUpdates(1));
}

bool FrameFixture::waitForUpdates(int count, int timeoutMs) {
    return QTest::qWaitFor([&] { return finishedRuns >= count; }, timeoutMs);
}

void FrameFixture::settle() {
    // Handling one event may queue another; the repeated passes give such follow-ups a turn.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

int FrameFixture::selectFutureRow(int skip) {
    PreviewPage& page = frame().previewPage();
    ProgramListBox* list = page.programList(page.selectedTab());
    for (int row = 0; row < list->count(); ++row) {
        const ProgramEntry* entry = list->entryAt(row);
        // The skip test comes last, so only rows that qualify use it up: with skip 1 the first
        // such row lowers it to 0 and the second is selected.
        if (entry != nullptr && entry->isBookable() && entry->start > clock.nowSecs() && skip-- == 0) {
            list->setCurrentSelection(row);
            return row;
        }
    }
    return -1;
}

} // namespace qarlin::gui::test
