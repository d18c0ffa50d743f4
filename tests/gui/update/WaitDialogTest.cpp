#include "gui/update/WaitDialog.h"

#include "ScheduleArchiveBuilder.h"
#include "ScheduleServer.h"
#include "core/schedule/ScheduleStore.h"
#include "core/update/UpdateService.h"
#include "gui/booking/DialogUnits.h"
#include "gui/probe/WidgetProbe.h"
#include "support/ManualClock.h"
#include "support/TempDataFolder.h"

#include "support/ClosedPort.h"
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QRandomGenerator>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

using namespace Qt::StringLiterals;
using namespace qarlin;
using namespace qarlin::gui;
using namespace qarlin::test;
using namespace qarlin::tools;

namespace {

const QString waiting = QString::fromUtf16(UpdateService::waitingText);
const QString reloading = QString::fromUtf16(UpdateService::reloadingText);

// A gate the reload worker waits at until the test opens it; opened at the latest when the test
// ends, so a failing test never leaves the worker (and the dialog's destructor) waiting.
class Gate final {
public:
    ~Gate() { open(); }
    void wait() {
        std::unique_lock lock(m_mutex);
        // The predicate covers spurious wake-ups and also an open() that came before the wait,
        // which then returns at once.
        m_changed.wait(lock, [this] { return m_open; });
    }
    void open() {
        const std::lock_guard lock(m_mutex);
        // The gate is never closed again, so opening it twice does no harm.
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// What the two stage callbacks saw.
struct Calls {
    // The first two fields are written by the reload worker and read by the test, so they are
    // atomic. The others are written by the finish callback, which is expected on the GUI thread.
    std::atomic<int> reloads{0};
    std::atomic<bool> reloadOffGui{false};
    int finishes = 0;
    bool finishOnGui = false;
    bool finishAfterReload = false;
};

class WaitDialogTest : public ::testing::Test {
protected:
    // A week of Monday 2011-4-11: 01.txt with the date line and one member of `padding` random
    // bytes, so the transfer takes several reads and can be held half-way.
    static QByteArray weekArchive(int padding = 0) {
        const TempDataFolder source;
        source.write(u"01.txt"_s, "2011/4/11\n星期一\n08:00 新闻联播\n09:30 今日说法\n");
        source.write(u"02.txt"_s, "星期一\n08:00 朝闻天下\n");
        if (padding > 0) {
            // Left uninitialised because the loop below writes every byte.
            QByteArray noise(padding, Qt::Uninitialized);
            // The fixed seed gives the same bytes on every run. Random bytes hardly compress, so
            // the archive stays about as large as `padding` and the byte limits of the tests fall
            // inside the transfer.
            QRandomGenerator generator(20110411);
            for (char& byte : noise)
                byte = static_cast<char>(generator.bounded(256));
            source.write(u"padding.bin"_s, noise);
        }
        // The archive is returned as bytes, so the temporary source folder may vanish on return.
        return ScheduleArchiveBuilder::buildInMemory(source.path());
    }

    // Must come before m_server->url() is used, since the server is created here. It stays in the
    // fixture, so it goes on serving until the test is over.
    void serve(ServeOptions options) {
        m_server = std::make_unique<ScheduleServer>(std::move(options));
        ASSERT_TRUE(m_server->listen(0)) << m_server->errorString().toStdString();
    }

    std::unique_ptr<WaitDialog> makeDialog(UpdateMode mode, const QString& url, Gate* gate = nullptr,
                                           DownloadOptions options = {}) {
        QThread* gui = QThread::currentThread();
        auto reload = [this, gui, gate] {
            m_calls.reloadOffGui = QThread::currentThread() != gui;
            if (gate != nullptr)
                gate->wait();
            ++m_calls.reloads;
        };
        auto finish = [this, gui] {
            ++m_calls.finishes;
            m_calls.finishOnGui = QThread::currentThread() == gui;
            m_calls.finishAfterReload = m_calls.reloads.load() == 1;
        };
        auto dialog = std::make_unique<WaitDialog>(m_store, url, std::move(options), mode, reload, finish, &m_owner);
        QObject::connect(dialog.get(), &WaitDialog::statusShown, dialog.get(),
                         [this](const QString& text) { m_texts << text; });
        return dialog;
    }

    // Opens the dialog (modal, not blocking the test) and waits until it ends.
    static int runToEnd(WaitDialog& dialog) {
        // The spy is attached before open(), so even an end inside open() is caught. That is why
        // isEmpty() is asked before wait(), which would wait for a further signal.
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.open();
        // -1 marks a timeout and differs from both Rejected (0) and Accepted (1).
        if (finished.isEmpty() && !finished.wait(30000))
            return -1;
        return finished.first().first().toInt();
    }

    // The folder name carries the date without leading zeros: April is 4, not 04.
    QString installedWeek() const { return m_store.programsFolder() + u"/2011-4-11"_s; }

    TempDataFolder m_data;
    ManualClock m_clock{"Asia/Shanghai", u"2011-04-13 12:00"_s};
    // Declared after the folder and the clock it is built from, as members are initialised in this
    // order and destroyed in reverse.
    ScheduleStore m_store{m_data.path(), m_clock};
    std::unique_ptr<ScheduleServer> m_server;
    QWidget m_owner;
    Calls m_calls;
    QStringList m_texts;
};

// ---------------------------------------------------------------------------------------------
// Whole runs.

TEST_F(WaitDialogTest, DownloadInstallsTheWeekReloadsOnAWorkerAndFinishesOnTheGuiThread) {
    ServeOptions options;
    options.archive = weekArchive();
    serve(options);
    auto dialog = makeDialog(UpdateMode::Download, m_server->url());
    EXPECT_EQ(dialog->statusText(), waiting);
    EXPECT_EQ(dialog->findChild<QLabel*>(u"status1017"_s)->text(), waiting);

    // The modal run as the frame does it; a run that never ends fails instead of hanging.
    QTimer::singleShot(30000, dialog.get(), [&] { dialog->done(99); });
    EXPECT_EQ(dialog->exec(), QDialog::Accepted);
    EXPECT_EQ(dialog->updateResult(), 1);
    EXPECT_EQ(dialog->stage(), WaitDialog::Stage::Ended);
    EXPECT_TRUE(QFileInfo::exists(installedWeek() + u"/01.txt"_s));

    EXPECT_EQ(m_calls.reloads.load(), 1);
    EXPECT_TRUE(m_calls.reloadOffGui.load());
    EXPECT_EQ(m_calls.finishes, 1);
    EXPECT_TRUE(m_calls.finishOnGui);
    EXPECT_TRUE(m_calls.finishAfterReload);

    ASSERT_GE(m_texts.size(), 4);
    EXPECT_EQ(m_texts.mid(0, 2), (QStringList{u"正在打开网络功能..."_s, u"正在连接服务器..."_s}));
    EXPECT_TRUE(m_texts.contains(u"正在获取节目信息(100%)..."_s)) << m_texts.join(u" | "_s).toStdString();
    EXPECT_EQ(m_texts.last(), reloading);
    EXPECT_EQ(dialog->statusText(), reloading);
}

TEST_F(WaitDialogTest, ADownloadReplacesTheWeekAlreadyInstalled) {
    m_data.write(u"programs/2011-4-11/01.txt"_s, "2011/4/11\n星期一\n07:00 旧节目\n");
    m_data.write(u"programs/2011-4-11/99.txt"_s, "stale");
    ServeOptions options;
    options.archive = weekArchive();
    serve(options);
    auto dialog = makeDialog(UpdateMode::Download, m_server->url());
    EXPECT_EQ(runToEnd(*dialog), QDialog::Accepted);
    EXPECT_EQ(dialog->updateResult(), 1);
    EXPECT_TRUE(readFile(installedWeek() + u"/01.txt"_s).contains("新闻联播"));
    EXPECT_FALSE(QFileInfo::exists(installedWeek() + u"/99.txt"_s));
}

TEST_F(WaitDialogTest, ReloadOnlyRunTouchesNoNetwork) {
    auto dialog = makeDialog(UpdateMode::ReloadOnly, u"http://127.0.0.1:1/download/showtime.zip"_s);
    EXPECT_EQ(runToEnd(*dialog), QDialog::Accepted);
    EXPECT_EQ(dialog->updateResult(), 1);
    EXPECT_EQ(m_texts, QStringList{reloading});
    EXPECT_EQ(m_calls.reloads.load(), 1);
    EXPECT_EQ(m_calls.finishes, 1);
    EXPECT_TRUE(m_calls.finishOnGui && m_calls.finishAfterReload);
}

enum class Fault { CutHalfWay, NotFound, NobodyListens, NoAddress };

struct FailedRun {
    const char* label;
    Fault fault;
};

// A loopback address whose port is held, never listening, for the test program's life.
QString closedUrl() {
    static const qarlin::test::ClosedPort closed;
    return u"http://127.0.0.1:%1/download/showtime.zip"_s.arg(closed.port());
}

// GoogleTest finds this by argument-dependent lookup and prints the label instead of the raw bytes
// of the struct.
void PrintTo(const FailedRun& c, std::ostream* os) {
    *os << c.label;
}

class FailedRuns : public WaitDialogTest, public ::testing::WithParamInterface<FailedRun> {};

TEST_P(FailedRuns, EndNormallyWithResultZeroAndNoReload) {
    QString url; // NoAddress: the download cannot even start
    if (GetParam().fault == Fault::CutHalfWay) {
        ServeOptions options;
        options.archive = weekArchive(20000);
        options.truncateAfter = 10000;
        serve(options);
        url = m_server->url();
    } else if (GetParam().fault == Fault::NotFound) {
        // An error page is no archive: the download failed, whatever the page holds.
        ServeOptions options;
        options.archive = weekArchive();
        options.notFound = true;
        serve(options);
        url = m_server->url();
    } else if (GetParam().fault == Fault::NobodyListens) {
        url = closedUrl();
    }
    auto dialog = makeDialog(UpdateMode::Download, url);
    EXPECT_EQ(runToEnd(*dialog), QDialog::Accepted) << "a failure is no cancel: the frame reports it";
    EXPECT_EQ(dialog->updateResult(), 0);
    EXPECT_EQ(m_calls.reloads.load(), 0);
    EXPECT_EQ(m_calls.finishes, 0);
    EXPECT_FALSE(m_texts.contains(reloading));
    EXPECT_FALSE(QFileInfo::exists(installedWeek()));
}

INSTANTIATE_TEST_SUITE_P(Table, FailedRuns,
                         ::testing::Values(FailedRun{"CutHalfWay", Fault::CutHalfWay},
                                           FailedRun{"NotFound", Fault::NotFound},
                                           FailedRun{"NobodyListens", Fault::NobodyListens},
                                           FailedRun{"NoAddress", Fault::NoAddress}),
                         [](const ::testing::TestParamInfo<FailedRun>& info) { return info.param.label; });

// ---------------------------------------------------------------------------------------------
// Cancelling.

enum class Cancel { Escape, WindowClose };

// Runs the same cancelled download once for the Escape key and once for closing the window.
class CancelledDownloads : public WaitDialogTest, public ::testing::WithParamInterface<Cancel> {};

TEST_P(CancelledDownloads, EndAsRejectedAtOnceAndReportNothingLater) {
    ServeOptions options;
    options.archive = weekArchive(300000);
    options.stallAfter = 60000;
    options.stallHoldMs = 24 * 3600 * 1000; // the server never lets go by itself
    options.maxRequests = 1;                // finished() once the held connection is closed
    serve(options);
    QSignalSpy connectionClosed(m_server.get(), &ScheduleServer::finished);

    // Every turn of the transfer loop looks at the download's clock, so the looks after the cancel
    // count the turns the transfer went on. A stopped transfer makes hardly any (one may be under
    // way as the cancel reaches it); one that is waited out keeps turning, until after `overrun`
    // turns the clock leaps past the stall limit and ends it, so that the test fails, not hangs.
    constexpr int overrun = 50;
    std::atomic<bool> cancelling{false};
    std::atomic<int> turnsAfterCancel{0};
    DownloadOptions limits;
    limits.stallTimeout = std::chrono::hours(1);
    limits.lowSpeedTime = std::chrono::hours(24);
    limits.steadyClock = [&cancelling, &turnsAfterCancel] {
        const auto now = std::chrono::steady_clock::now();
        if (cancelling.load() && turnsAfterCancel.fetch_add(1) >= overrun)
            return now + std::chrono::hours(2);
        return now;
    };
    auto dialog = makeDialog(UpdateMode::Download, m_server->url(), nullptr, limits);
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    dialog->open();
    // Held half-way by the server: some bytes came, the rest never comes.
    const auto partway = [&] {
        return !m_texts.isEmpty() && m_texts.last().startsWith(u"正在获取节目信息("_s) &&
               m_texts.last() != u"正在获取节目信息(0%)..."_s;
    };
    ASSERT_TRUE(QTest::qWaitFor(partway, 30000)) << m_texts.join(u" | "_s).toStdString();
    ASSERT_EQ(dialog->stage(), WaitDialog::Stage::Downloading);

    cancelling = true;
    if (GetParam() == Cancel::Escape)
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
    else
        EXPECT_TRUE(dialog->close());
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.first().first().toInt(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->stage(), WaitDialog::Stage::Ended);
    EXPECT_LE(turnsAfterCancel.load(), 2) << "the download is stopped, not waited out";
    const qsizetype texts = m_texts.size();

    // The transfer was stopped, not left running: the client closed the connection the server
    // would have held all day.
    EXPECT_TRUE(QTest::qWaitFor([&] { return connectionClosed.size() == 1; }, 30000));
    // Nothing of the stopped run arrives afterwards: its workers are gone, and whatever they had
    // posted has been delivered by now, neither in the dialog nor once it is gone.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(m_texts.size(), texts);
    EXPECT_EQ(finished.size(), 1);
    dialog.reset();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(m_calls.reloads.load(), 0);
    EXPECT_EQ(m_calls.finishes, 0);
    EXPECT_FALSE(QFileInfo::exists(installedWeek()));
}

INSTANTIATE_TEST_SUITE_P(Table, CancelledDownloads, ::testing::Values(Cancel::Escape, Cancel::WindowClose),
                         [](const ::testing::TestParamInfo<Cancel>& info) {
                             return info.param == Cancel::Escape ? "Escape" : "WindowClose";
                         });

TEST_F(WaitDialogTest, EscapeAndCloseAreIgnoredWhileTheReloadRuns) {
    Gate gate;
    auto dialog = makeDialog(UpdateMode::ReloadOnly, QString(), &gate);
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    dialog->open();
    ASSERT_EQ(dialog->stage(), WaitDialog::Stage::Reloading);
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->close());
    dialog->reject();
    QCoreApplication::sendPostedEvents(); // a close that was only posted would come now
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(finished.isEmpty());

    gate.open();
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(finished.first().first().toInt(), QDialog::Accepted);
    EXPECT_EQ(dialog->updateResult(), 1);
    EXPECT_EQ(m_calls.finishes, 1);
}

// ---------------------------------------------------------------------------------------------
// Look and place.

TEST_F(WaitDialogTest, SizedInDialogUnitsAndCentredOverTheOwnerOrTheWorkArea) {
    const ScreenScale scale = ScreenScale::screen();
    const DialogUnits units(scale.dialogFont(9));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    m_owner.setGeometry(area.left() + 40, area.top() + 30, 500, 400);

    for (const bool ownerShown : {true, false}) {
        m_owner.setVisible(ownerShown);
        auto dialog = makeDialog(UpdateMode::ReloadOnly, QString());
        EXPECT_EQ(dialog->size(), QSize(units.x(132), units.y(36)));
        EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::FramelessWindowHint));
        ASSERT_EQ(runToEnd(*dialog), QDialog::Accepted);
        const QPoint expected = ownerShown ? m_owner.frameGeometry().center() : area.center();
        const QPoint centre = dialog->frameGeometry().center();
        EXPECT_LE((centre - expected).manhattanLength(), 2) << "owner shown: " << ownerShown;
    }
}

TEST_F(WaitDialogTest, TheTimerStepsThePhaseThroughZeroToTwelveEvery200Ms) {
    Gate gate;
    auto dialog = makeDialog(UpdateMode::ReloadOnly, QString(), &gate);
    auto* timer = dialog->findChild<QTimer*>(u"animationTimer"_s);
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isActive()) << "still before the dialog shows";
    EXPECT_EQ(dialog->animationPhase(), 0);
    dialog->open();
    EXPECT_TRUE(timer->isActive());
    EXPECT_FALSE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 200);

    // The timer's own firings, one after another: no event loop runs in between, so the running
    // timer adds none of its own.
    QList<int> phases{dialog->animationPhase()};
    for (int firing = 0; firing < 8; ++firing) {
        ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout"));
        phases << dialog->animationPhase();
    }
    EXPECT_EQ(phases, (QList<int>{0, 2, 4, 6, 8, 10, 12, 0, 2}));
    gate.open();
    EXPECT_EQ(runToEnd(*dialog), QDialog::Accepted);
    EXPECT_FALSE(timer->isActive()) << "stopped when the dialog ends";
}

TEST_F(WaitDialogTest, BarIsFramedStripedAndMovesTwoPixelsRightPerStep) {
    auto dialog = makeDialog(UpdateMode::ReloadOnly, QString());
    const QRect bar = dialog->barRect();
    const QRect inner = bar.adjusted(1, 1, -1, -1);
    EXPECT_EQ(bar, QRect(11, 30, 177, 11)) << "96 dpi";

    QList<QImage> frames;
    for (int step = 0; step <= 7; ++step) {
        frames << renderWidget(*dialog);
        dialog->stepAnimation();
    }
    EXPECT_EQ(dialog->animationPhase(), 2) << "seven steps after 0 wrap to 0, the eighth gives 2";
    EXPECT_EQ(frames[7], frames[0]) << "phase 0 again after 12";

    const QImage& first = frames[0];
    const QColor frameColour = WaitDialog::barFrameColour;
    EXPECT_EQ(countColour(first, QRect(bar.left(), bar.top(), bar.width(), 1), frameColour), bar.width());
    EXPECT_EQ(countColour(first, QRect(bar.left(), bar.bottom(), bar.width(), 1), frameColour), bar.width());
    EXPECT_EQ(countColour(first, QRect(bar.left(), bar.top(), 1, bar.height()), frameColour), bar.height());
    EXPECT_EQ(countColour(first, QRect(bar.right(), bar.top(), 1, bar.height()), frameColour), bar.height());
    const int orange = countColour(first, inner, WaitDialog::stripeColour);
    const int white = countColour(first, inner, Qt::white);
    EXPECT_GT(orange, inner.width() * inner.height() / 5) << "stripes";
    EXPECT_GT(white, inner.width() * inner.height() / 5) << "and white between them";
    EXPECT_EQ(countColour(first, inner, frameColour), 0) << "the frame stays outside the stripes";

    // Each step shifts the stripes two columns to the right.
    for (int step = 0; step < 6; ++step) {
        const QImage& before = frames[step];
        const QImage& after = frames[step + 1];
        for (int y = inner.top(); y <= inner.bottom(); ++y)
            for (int x = inner.left() + 2; x <= inner.right(); ++x)
                ASSERT_EQ(after.pixel(x, y), before.pixel(x - 2, y)) << "step " << step << " at " << x << "," << y;
    }
    // Outside the bar nothing moves.
    EXPECT_EQ(frames[3].copy(0, 0, dialog->width(), bar.top()), frames[0].copy(0, 0, dialog->width(), bar.top()));
}

TEST_F(WaitDialogTest, StatusLineShowsInTheDialogFontAboveTheBar) {
    auto dialog = makeDialog(UpdateMode::ReloadOnly, QString());
    auto* status = dialog->findChild<QLabel*>(u"status1017"_s);
    ASSERT_NE(status, nullptr);
    const DialogUnits units(dialog->font());
    EXPECT_EQ(status->geometry(), units.rect(7, 7, 112, 8));
    EXPECT_LT(status->geometry().bottom(), dialog->barRect().top());
    const QImage image = renderWidget(*dialog);
    EXPECT_TRUE(hasInk(image, status->geometry(), image.pixelColor(status->geometry().topLeft())));
}

} // namespace
