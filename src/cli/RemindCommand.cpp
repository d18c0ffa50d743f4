#include "cli/RemindCommand.h"

#include "cli/ExitCode.h"
#include "cli/Session.h"
#include "core/booking/ReminderService.h"
#include "core/platform/SignalWatcher.h"
#include "core/platform/WakeEvent.h"
#include "desktop/DesktopNotificationScheduler.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QJsonObject>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace qarlin::cli {

namespace {

int runRemind(Session& session, const CommandLine&) {
    Console& console = session.console();
    console.setLineByLine(true); // a reader waits for each reminder

    QObject context;
    WakeEvent wake;
    DesktopNotificationScheduler scheduler(session.clock(), wake);
    BookedList& list = session.bookedList();
    // The service asks from its thread; the list is changed on this one only.
    ReminderService reminders(list, session.clock(), scheduler, wake, [&context, &list] {
        QMetaObject::invokeMethod(
            &context, [&list] { list.purgePastRows(); }, Qt::QueuedConnection);
    });

    const auto print = [&console](const QString& title, const QString& text) {
        if (console.json())
            console.document(QJsonObject{{u"title"_s, title}, {u"text"_s, text}});
        else
            console.line(text);
    };
    bool toldMissing = false;
    QObject::connect(&scheduler, &DesktopNotificationScheduler::reminderShown, &context,
                     [print](const QString& title, const QString& text, uint) { print(title, text); });
    QObject::connect(&scheduler, &DesktopNotificationScheduler::notificationServiceMissing, &context,
                     [&](const QString& title, const QString& text) {
                         if (!toldMissing)
                             console.note(u"qarlin-cli: no desktop notification service answered; reminders are "
                                          u"printed here only."_s);
                         toldMissing = true;
                         print(title, text);
                     });

    // Bookings changed by another command (book, rules, update) take effect at once, as a rebuild
    // of the booked list does in the desktop program.
    QFileSystemWatcher watcher;
    QTimer settle;
    settle.setSingleShot(true);
    settle.setInterval(300);
    const auto watch = [&] {
        const QStringList paths{session.dataFolder(), session.bookingsFile().filePath(),
                                session.store().programsFolder()};
        for (const QString& path : paths)
            if (!watcher.files().contains(path) && !watcher.directories().contains(path) && QFileInfo::exists(path))
                watcher.addPath(path);
    };
    watch();
    QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, &settle, qOverload<>(&QTimer::start));
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &settle, qOverload<>(&QTimer::start));
    QObject::connect(&settle, &QTimer::timeout, &context, [&] {
        session.loadBookingsAndListings();
        reminders.wakeReminders();
        watch();
    });
    // Loaded only once the watch stands, so a change made meanwhile is not missed.
    session.loadBookingsAndListings();

    SignalWatcher interrupts;
    QObject::connect(&interrupts, &SignalWatcher::interrupted, &context, [] { QCoreApplication::quit(); });

    if (!reminders.startReminders()) {
        console.error(u"the reminder service could not start."_s);
        return exitFailed;
    }
    reminders.wakeReminders();
    console.note(u"qarlin-cli: reminding of "_s + QString::number(list.count()) +
                 u" booked programmes; Ctrl-C ends."_s);
    QCoreApplication::exec();
    reminders.stopReminders();
    return exitOk;
}

} // namespace

Command remindCommand() {
    return Command{
        u"remind"_s,
        u"remind"_s,
        u"Remind of every booked programme at its start (a desktop notification and a line here) until "
        u"interrupted."_s,
        {},
        0,
        0,
        true,
        runRemind,
    };
}

} // namespace qarlin::cli
