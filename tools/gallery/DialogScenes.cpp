// The dialogs: the wait dialog as it opens and while it reloads, the help page, the About box and
// the exit question.
#include "Scenes.h"
#include "gui/app/ExitDialog.h"
#include "gui/help/AboutDialog.h"
#include "gui/help/HelpDialog.h"
#include "gui/help/LinkLabel.h"
#include "gui/update/WaitDialog.h"

#include "core/schedule/ScheduleStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>

#include <condition_variable>
#include <mutex>

using namespace Qt::StringLiterals;

namespace qarlin::gui::gallery {

namespace {

// Holds the reload worker until the picture is taken.
class Hold final {
public:
    void wait() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_released; });
    }
    void release() {
        const std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released = false;
};

void renderWaitDialog(Gallery& gallery, const ScreenScale& scale) {
    const QTemporaryDir data;
    const GalleryClock clock(u"2011-04-13 12:00"_s);
    const ScheduleStore store(data.path(), clock);
    Hold hold;
    WaitDialog dialog(
        store, QString(), DownloadOptions{}, 0, [&hold] { hold.wait(); }, {}, nullptr, scale);
    // As it opens: "请稍候..." and the stripes at phase 0.
    gallery.saveImage(dialog.grab().toImage(), u"wait-dialog-start"_s, scale);

    // Reloading, the stripes moved on by three steps.
    for (int step = 0; step < 3; ++step)
        dialog.stepAnimation();
    gallery.save(dialog, u"wait-dialog-reloading"_s, scale);
    hold.release();
    QElapsedTimer waited;
    waited.start();
    while (dialog.stage() != WaitDialog::Stage::Ended && waited.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

void renderDialogs(Gallery& gallery, const ScreenScale& scale) {
    renderWaitDialog(gallery, scale);
    HelpDialog help(
        nullptr, [](const QUrl&) { return false; }, scale);
    gallery.save(help, u"help-dialog"_s, scale);
    AboutDialog about(
        nullptr, [](const QUrl&) { return true; }, scale);
    gallery.save(about, u"about-dialog"_s, scale);
    about.webLink()->activate(); // the web link as it looks once visited
    gallery.save(about, u"about-dialog-visited"_s, scale);

    // A window shown a second time is not activated again here, so each focus gets its own dialog.
    ExitDialog exit(nullptr, scale);
    gallery.save(exit, u"exit-dialog"_s, scale, exit.okButton());
    ExitDialog exitMinimiseFocused(nullptr, scale);
    gallery.save(exitMinimiseFocused, u"exit-dialog-minimise-focused"_s, scale, exitMinimiseFocused.minimiseButton());
}

} // namespace qarlin::gui::gallery
