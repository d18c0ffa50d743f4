#include "gui/app/DesktopApp.h"

#include "gui/MessageBoxes.h"
#include "gui/app/FirstRunQuestion.h"
#include "gui/app/FrameEventFilter.h"
#include "gui/app/GuideRefreshTimer.h"
#include "gui/app/MainFrame.h"
#include "gui/app/ModalFrameDialogs.h"
#include "gui/app/ToolBarExtensionStyle.h"
#include "gui/booking/BookingPage.h"
#include "gui/preview/PreviewPage.h"

#include "core/booking/BookedList.h"
#include "core/booking/BookingsFile.h"
#include "core/booking/ReminderRecord.h"
#include "core/booking/ReminderService.h"
#include "core/platform/Clock.h"
#include "core/platform/DataFolder.h"
#include "core/platform/Settings.h"
#include "core/platform/SharedTexts.h"
#include "core/platform/WakeEvent.h"
#include "core/schedule/ChannelCatalog.h"
#include "core/schedule/ChannelList.h"
#include "core/schedule/GuideRefresh.h"
#include "core/schedule/ScheduleStore.h"
#include "core/schedule/UserChannelFile.h"
#include "desktop/DesktopNotificationScheduler.h"

#include <QApplication>

using namespace Qt::StringLiterals;

namespace qarlin::gui {

namespace {

// `given` when set, else a new Own made from `args` and kept in `own`.
template <typename Own, typename Base, typename Holder, typename... Args>
Base& givenOrOwn(Base* given, Holder& own, Args&&... args) {
    if (given != nullptr)
        return *given;
    own = std::make_unique<Own>(std::forward<Args>(args)...);
    return *own;
}

// The TimeZone setting's zone; a name that is no zone gives the system's, with a line in the log.
std::vector<UserChannel> userChannels(const Settings& settings) {
    UserChannelFile file(UserChannelFile::pathBeside(settings.filePath()));
    if (!file.read())
        qWarning("qarlin: %s; the channels beyond the catalog are left out", qUtf8Printable(file.errorText()));
    for (const QString& problem : file.problems())
        qWarning("qarlin: %s; that channel is left out", qUtf8Printable(problem));
    return file.channels();
}

QTimeZone settingsZone(const Settings& settings) {
    if (settings.timeZoneUnknown())
        qWarning("Qarlin: the TimeZone setting \"%s\" in %s is no known time zone; the system's zone is used.",
                 qUtf8Printable(settings.timeZoneName()), qUtf8Printable(settings.filePath()));
    return settings.timeZone();
}

} // namespace

// Declared in the order of construction; destroyed in reverse, so each part outlives the parts
// that use it.
struct DesktopApp::Parts {
    explicit Parts(const DesktopOptions& options)
        : scale(options.scale.value_or(ScreenScale::screen())),
          settings(givenOrOwn<Settings>(options.settings, ownSettings)),
          clock(givenOrOwn<SystemClock>(options.clock, ownClock, settingsZone(settings))),
          store(options.dataFolder.isEmpty() ? DataFolder::defaultPath() : options.dataFolder, clock),
          record(store.dataFolder()), bookedList(catalog, clock),
          scheduler(givenOrOwn<DesktopNotificationScheduler>(options.scheduler, ownScheduler, clock, wake)),
          // The reminder thread asks; the list is changed on the GUI thread only.
          reminders(bookedList, clock, scheduler, wake,
                    [this] {
                        QMetaObject::invokeMethod(
                            &guiReceiver, [this] { bookedList.purgePastRows(); }, Qt::QueuedConnection);
                    }),
          bookingsFile(store), boxes(givenOrOwn<QtMessageBoxes>(options.boxes, ownBoxes)),
          dialogs(givenOrOwn<ModalFrameDialogs>(options.dialogs, ownDialogs, store, settings, scale)) {}

    const ScreenScale scale;
    std::unique_ptr<Settings> ownSettings;
    Settings& settings;
    std::unique_ptr<Clock> ownClock;
    const Clock& clock;
    ScheduleStore store;
    // What was reminded; outlives the reminder thread that notes reminders there.
    ReminderRecord record;
    // The catalog with the user's own channels ("channels.ini" beside the settings); lines that
    // cannot be used are left out with a warning on stderr.
    ChannelCatalog catalog{userChannels(settings)};
    ChannelList channels{catalog, settings.favourites()};
    BookedList bookedList;
    WakeEvent wake;
    std::unique_ptr<DesktopNotificationScheduler> ownScheduler;
    NotificationScheduler& scheduler;
    // Receives the reminder thread's purge requests on the GUI thread; requests still queued when
    // it goes are dropped (the reminder thread has ended by then).
    QObject guiReceiver;
    ReminderService reminders;
    BookingsFile bookingsFile;
    std::unique_ptr<QtMessageBoxes> ownBoxes;
    MessageBoxes& boxes;
    std::unique_ptr<ModalFrameDialogs> ownDialogs;
    FrameDialogs& dialogs;
    std::unique_ptr<MainFrame> frame;
    std::unique_ptr<FrameEventFilter> filter;
    std::unique_ptr<GuideRefreshTimer> guideRefresh;

    void applySettings(const QStringList& keys) {
        if (keys.contains(Settings::reminderLeadMinutesKey))
            reminders.setLeadMinutes(settings.reminderLeadMinutes());
        // The program's own clock reads the new zone from now on (a test's clock keeps its own);
        // the listings are read in it at the next load, which the frame offers at once.
        if (keys.contains(Settings::timeZoneKey) && ownClock)
            static_cast<SystemClock&>(*ownClock).setTimeZone(settingsZone(settings));
    }

    // Whether the guide source (when one is set) wants its week imported again now.
    bool guideRefreshDue() const { return GuideRefresh::due(store, settings.xmltvSource(), clock.nowSecs()); }
};

DesktopApp::DesktopApp(DesktopOptions options) : m_parts(std::make_unique<Parts>(options)) {
    Parts& parts = *m_parts;
    // Before the frame is made: its booking page starts the reminder thread.
    parts.reminders.setLeadMinutes(parts.settings.reminderLeadMinutes());
    // After a clock jump the reminder thread asks; the listings are read on the GUI thread.
    parts.reminders.keepRecord(parts.record, [&parts] {
        QMetaObject::invokeMethod(
            &parts.guiReceiver,
            [&parts] {
                if (parts.frame)
                    parts.frame->bookingPage().catchUpReminders();
            },
            Qt::QueuedConnection);
    });
    // Before the command bar is made, so no image format plugin is loaded for its hidden arrow.
    ToolBarExtensionStyle::install();
    parts.frame = std::make_unique<MainFrame>(FrameContext{parts.clock, parts.store, parts.catalog, parts.bookedList,
                                                           parts.reminders, parts.bookingsFile, parts.boxes,
                                                           parts.dialogs, parts.scale, options.saveDelay});
    if (parts.ownScheduler)
        QObject::connect(parts.ownScheduler.get(), &DesktopNotificationScheduler::notificationServiceMissing,
                         parts.frame.get(), &MainFrame::showReminder);
    PreviewPage& preview = parts.frame->previewPage();
    preview.setChannelList(&parts.channels);
    QObject::connect(&preview, &PreviewPage::favouritesChanged, &preview, [&parts] {
        if (!parts.settings.setFavourites(parts.channels.favouriteNames()))
            qWarning("qarlin: cannot write the favourites into %s", qUtf8Printable(parts.settings.filePath()));
        parts.frame->bookingPage().reapplyFavouriteRules();
        parts.frame->previewPage().repaintBookingMarks();
    });
    // Reminders offer "稍后提醒" and "打开" where the notification service shows actions.
    if (auto* desktop = dynamic_cast<DesktopNotificationScheduler*>(&parts.scheduler)) {
        desktop->offerActions({.snooze = true, .open = true});
        QObject::connect(
            desktop, &DesktopNotificationScheduler::snoozeRequested, parts.frame.get(),
            [&parts](const std::vector<RemindedProgramme>& programmes) { parts.reminders.snooze(programmes); });
        QObject::connect(desktop, &DesktopNotificationScheduler::openRequested, parts.frame.get(),
                         [this](const RemindedProgramme& programme) {
                             m_parts->frame->showProgramme(programme.channel, programme.start);
                             activate();
                         });
    }
    parts.filter = std::make_unique<FrameEventFilter>(*parts.frame);
    qApp->installEventFilter(parts.filter.get());
    // A rolling guide is imported again once a day while the program runs.
    parts.guideRefresh = std::make_unique<GuideRefreshTimer>(parts.clock, [&parts] { return parts.guideRefreshDue(); });
    QObject::connect(parts.guideRefresh.get(), &GuideRefreshTimer::refreshDue, parts.frame.get(),
                     [&parts] { parts.frame->postUpdate(UpdateMode::Download); });
    // What the settings dialog changed takes effect at once; the source and the proxy are read at
    // every update anyway.
    QObject::connect(parts.frame.get(), &MainFrame::settingsChanged, parts.frame.get(),
                     [&parts](const QStringList& keys) { parts.applySettings(keys); });
}

bool DesktopApp::refusesZone(const Settings& settings, MessageBoxes& boxes) {
    const std::optional<QString> zone = settings.unreadableSystemZone();
    if (!zone)
        return false;
    boxes.show(nullptr,
               u"系统时区“"_s + *zone + u"”无法识别，设置文件“"_s + settings.filePath() +
                   u"”中也没有可用的时区（TimeZone），卡林无法确定本周和预订的日期，因此不会启动。"
                   u"请先设置时区，例如：qarlin-cli config set TimeZone Asia/Shanghai"_s,
               texts::productName.toString(), MessageBoxes::Icon::Warning, MessageBoxes::Buttons::Ok);
    return true;
}

DesktopApp::~DesktopApp() {
    qApp->removeEventFilter(m_parts->filter.get());
    m_parts->filter.reset();
    m_parts->guideRefresh.reset();
    // The frame saves and its booking page stops the reminder thread before anything it uses goes.
    m_parts->frame.reset();
}

MainFrame& DesktopApp::frame() {
    return *m_parts->frame;
}

GuideRefreshTimer& DesktopApp::guideRefresh() {
    return *m_parts->guideRefresh;
}

const ReminderService& DesktopApp::reminders() const {
    return m_parts->reminders;
}

void DesktopApp::start() {
    MainFrame& frame = *m_parts->frame;
    // Before the first update, which fetches from whatever source the answer names.
    if (FirstRunQuestion::due(m_parts->settings, m_parts->store)) {
        FirstRunQuestion::markAsked(m_parts->settings);
        m_parts->dialogs.runFirstRun(nullptr);
    }
    // The week the first update reloads is read while the frame shows and paints itself; a guide
    // source's week that is a day old (or from elsewhere, or in another zone) is imported first.
    frame.startUpdates(m_parts->guideRefreshDue());
    m_parts->guideRefresh->start();
    frame.show();
}

void DesktopApp::activate() {
    m_parts->frame->showFromTray();
    if (QWidget* dialog = QApplication::activeModalWidget()) {
        dialog->raise();
        dialog->activateWindow();
    }
}

QObject* DesktopApp::eventFilterHost() {
    return m_parts->filter.get();
}

} // namespace qarlin::gui
