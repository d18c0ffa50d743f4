// The dialogs: the wait dialog as it opens and while it reloads, the help page, the About box, the
// exit question and the box about a bookings file that could not be read.
#include "Scenes.h"
#include "gui/MessageBoxes.h"
#include "gui/app/ExitDialog.h"
#include "gui/app/LostBookingsNotice.h"
#include "gui/app/UnreadableBookingsFile.h"
#include "gui/help/AboutDialog.h"
#include "gui/help/HelpDialog.h"
#include "gui/help/LinkLabel.h"
#include "gui/update/WaitDialog.h"

#include "core/booking/BookingsFile.h"
#include "core/schedule/ScheduleStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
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
        store, QString(), DownloadOptions{}, UpdateMode::ReloadOnly, [&hold] { hold.wait(); }, {}, nullptr, scale);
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

// Renders the box the program would show instead of showing it.
class RenderedBoxes final : public MessageBoxes {
public:
    RenderedBoxes(Gallery& gallery, const ScreenScale& scale, QString name)
        : m_gallery(gallery), m_scale(scale), m_name(std::move(name)) {}
    bool show(QWidget* owner, const QString& text, const QString& caption, Icon icon, Buttons buttons) override {
        const std::unique_ptr<QMessageBox> box = QtMessageBoxes::makeBox(owner, text, caption, icon, buttons);
        box->setFont(m_scale.dialogFont());
        m_gallery.save(*box, m_name, m_scale);
        return true;
    }
    std::optional<QString> askText(QWidget*, const QString&, const QString&, const QString&) override { return {}; }

private:
    Gallery& m_gallery;
    const ScreenScale& m_scale;
    QString m_name;
};

// The box about a bookings file cut short, as the frame shows it after its first update.
void renderUnreadableBookingsBox(Gallery& gallery, const ScreenScale& scale) {
    const QTemporaryDir data;
    QFile file(data.filePath(u"tv.qdx"_s));
    if (file.open(QIODevice::WriteOnly))
        file.write("<tv><user><week date=\"2011-4-11\"><channel name=\"CCTV-1\"><program weekday=\"2\" ti");
    file.close();
    const GalleryClock clock(u"2011-04-13 12:00"_s);
    const ScheduleStore store(data.path(), clock);
    const BookingsFile bookings(store);
    RenderedBoxes boxes(gallery, scale, u"unreadable-bookings-box"_s);
    QWidget owner;
    UnreadableBookingsFile(bookings, clock, boxes).clearTheWay(&owner);
}

// The box after an update whose revised week no longer holds two booked programmes.
void renderLostBookingsBox(Gallery& gallery, const ScreenScale& scale) {
    RenderedBoxes boxes(gallery, scale, u"lost-bookings-box"_s);
    QWidget owner;
    LostBookingsNotice::show(boxes, &owner,
                             {{{u"CCTV-1"_s, 3, u"20:30"_s}, u"天气预报"_s, 0},
                              {{u"CCTV-4（亚洲）"_s, 5, u"19:30:00"_s}, u"NBA常规赛：湖人—凯尔特人"_s, 0}});
}

} // namespace

void renderDialogs(Gallery& gallery, const ScreenScale& scale) {
    renderUnreadableBookingsBox(gallery, scale);
    renderLostBookingsBox(gallery, scale);
    renderWaitDialog(gallery, scale);
    renderSettingsDialogs(gallery, scale);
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
