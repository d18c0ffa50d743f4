// The main frame with both pages, filled from a sample week: the listings page with bookings,
// the booking page with a rule and the booked list, the command bar's pop-up menu and the window
// 正在播出.
#include "Scenes.h"

#include "SampleWeekWriter.h"
#include "gui/MessageBoxes.h"
#include "gui/app/CommandBar.h"
#include "gui/app/DesktopApp.h"
#include "gui/app/FrameDialogs.h"
#include "gui/app/MainFrame.h"
#include "gui/booking/BookingPage.h"
#include "gui/controls/PageTabControl.h"
#include "gui/onnow/OnNowList.h"
#include "gui/onnow/OnNowModel.h"
#include "gui/onnow/OnNowWindow.h"
#include "gui/preview/PreviewPage.h"
#include "gui/preview/ProgramListBox.h"

#include "core/platform/NotificationScheduler.h"
#include "core/platform/Settings.h"
#include "core/schedule/ScheduleStore.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace qarlin::gui::gallery {

namespace {

// Nothing is asked and nothing is shown: the scene has no user.
class SilentBoxes final : public MessageBoxes {
public:
    bool show(QWidget*, const QString&, const QString&, Icon, Buttons) override { return true; }
    std::optional<QString> askText(QWidget*, const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
};

// The update reloads the installed week on the spot, without a dialog.
class ReloadOnlyDialogs final : public FrameDialogs {
public:
    UpdateOutcome runUpdate(QWidget*, UpdateMode, std::function<void()> reloadOnWorker,
                            std::function<void()> finishOnGui) override {
        reloadOnWorker();
        finishOnGui();
        return {QDialog::Accepted, 1};
    }
    int runExit(QWidget*) override { return QDialog::Rejected; }
    void runHelp(QWidget*) override {}
    void runAbout(QWidget*) override {}
};

// Books the first `count` future rows of the shown list.
void bookFutureRows(PreviewPage& page, const Clock& clock, int count) {
    ProgramListBox* list = page.programList(page.selectedTab());
    for (int row = 0; row < list->count() && count > 0; ++row) {
        const ProgramEntry* entry = list->entryAt(row);
        if (entry != nullptr && entry->isBookable() && entry->start > clock.nowSecs() && row % 3 == 0) {
            list->setCurrentSelection(row);
            page.book();
            --count;
        }
    }
}

} // namespace

void renderMainFrame(Gallery& gallery, const ScreenScale& scale) {
    const GalleryClock clock(u"2011-04-13 12:00"_s);
    QTemporaryDir data;
    const ScheduleStore store(data.path(), clock);
    if (!tools::SampleWeekWriter(QDate(2011, 4, 11)).writeAll(store.currentWeekFolder())) {
        QTextStream(stderr) << "cannot write the sample week" << Qt::endl;
        return;
    }
    // A rule that books the evening news wherever it runs.
    QFile rules(data.filePath(u"tv.qdx"_s));
    if (rules.open(QIODevice::WriteOnly))
        rules.write(u"<tv><user/><fixed><bookoption><name>晚间新闻</name><program>新闻</program><from>18:00</from>"
                    u"<to>23:00</to><channel></channel><use>yes</use></bookoption></fixed></tv>"_s.toUtf8());
    rules.close();

    Settings settings(data.filePath(u"Qarlin.conf"_s));
    SilentBoxes boxes;
    SilentScheduler scheduler;
    ReloadOnlyDialogs dialogs;
    DesktopOptions options;
    options.dataFolder = data.path();
    options.clock = &clock;
    options.boxes = &boxes;
    options.scheduler = &scheduler;
    options.settings = &settings;
    options.dialogs = &dialogs;
    options.scale = scale;
    DesktopApp app(std::move(options));
    MainFrame& frame = app.frame();
    bool updated = false;
    QObject::connect(&frame, &MainFrame::updateFinished, &frame, [&updated] { updated = true; });
    app.start();
    while (!updated)
        QApplication::processEvents(QEventLoop::AllEvents, 50);

    PreviewPage& preview = frame.previewPage();
    bookFutureRows(preview, clock, 2);
    gallery.save(frame, u"main-frame-listings"_s, scale, preview.programList(preview.selectedTab()));

    frame.pageTabs().setCurrentIndex(1);
    QApplication::processEvents();
    BookingPage& booking = frame.bookingPage();
    if (booking.bookedListBox()->count() > 0)
        booking.bookedListBox()->setCurrentSelection(0);
    gallery.save(frame, u"main-frame-bookings"_s, scale, booking.bookedListBox());

    QMenu& menu = *frame.commandBar().popupMenu();
    menu.setFont(frame.font());
    gallery.save(menu, u"main-frame-menu"_s, scale);
    // The programme sub-menu with the keys of its windows.
    if (QMenu* programmes = menu.actions().at(2)->menu()) {
        programmes->setFont(frame.font());
        gallery.save(*programmes, u"main-frame-menu-programmes"_s, scale);
    }

    // 正在播出 with the programme on the air of its third row booked, and a row chosen.
    frame.runCommand(Command::OnNow);
    OnNowWindow& onNow = *frame.onNowWindow();
    if (const OnNowModel::Row* third = onNow.model().rowAt(2))
        frame.toggleBooking(third->current);
    onNow.list()->setCurrentIndex(onNow.model().index(1));
    gallery.save(onNow, u"on-now"_s, scale, onNow.list());
    // Nothing is saved from the scene's data folder: the bookings stay unsaved on purpose.
    preview.clearBookingsChanged();
    preview.clearBookingsUnsaved();
    booking.clearModifiedMark();
}

} // namespace qarlin::gui::gallery
