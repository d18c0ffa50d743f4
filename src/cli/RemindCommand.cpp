#include "cli/RemindCommand.h"

#include "cli/CliText.h"
#include "cli/ExitCode.h"
#include "cli/Session.h"
#include "core/booking/ReminderRecord.h"
#include "core/booking/ReminderService.h"
#include "core/platform/InstanceLock.h"
#include "core/platform/SignalWatcher.h"
#include "core/platform/WakeEvent.h"
#include "deferred/DesktopNotifications.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QJsonObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace qarlin::cli {

namespace {

// How often remind looks whether the desktop program holds the data folder (it also looks at
// every change of the lock file; a killed holder changes nothing there).
constexpr int desktopCheckMs = 2000;

// What the reminders read from the data folder: the bookings file and the installed weeks. Its
// own record's writes change neither, so they do not reload.
QString bookingsFingerprint(const Session& session) {
    const QFileInfo bookings(session.bookingsFile().filePath());
    const QFileInfo programs(session.store().programsFolder());
    return QString::number(bookings.exists()) + u' ' + QString::number(bookings.lastModified().toMSecsSinceEpoch()) +
           u' ' + QString::number(bookings.size()) + u' ' +
           QString::number(programs.lastModified().toMSecsSinceEpoch());
}

// The desktop program holding the data folder's lock: it reminds while it runs.
std::optional<InstanceLock::Holder> runningDesktop(const Session& session) {
    const InstanceLock lock(InstanceLock::lockFilePath(session.dataFolder()));
    std::optional<InstanceLock::Holder> holder = lock.holder();
    if (holder && holder->program == QFileInfo(QCoreApplication::applicationFilePath()).fileName())
        return std::nullopt; // another qarlin-cli, writing for a moment
    return holder;
}

int runRemind(Session& session, const CommandLine&) {
    Console& console = session.console();
    console.setLineByLine(true); // a reader waits for each reminder

    QObject context;
    WakeEvent wake;
    // The scheduler reports to these once the reminder service below stands.
    std::function<void(const QString&, const QString&)> onShown;
    std::function<void(const QString&, const QString&)> onMissing;
    std::function<void(const std::vector<RemindedProgramme>&)> onSnooze;
    QString why;
    // No "打开": remind has no window of its own, and a service run of it should not start one.
    const std::unique_ptr<NotificationScheduler> scheduler = openDesktopNotifications(
        session.clock(), wake,
        {.shown = [&onShown](const QString& title, const QString& text) { onShown(title, text); },
         .serviceMissing = [&onMissing](const QString& title, const QString& text) { onMissing(title, text); },
         .snooze = [&onSnooze](const std::vector<RemindedProgramme>& programmes) { onSnooze(programmes); }},
        why);
    if (!scheduler) {
        console.error(CliText::tr("cannot open the desktop notifications: %1").arg(why));
        return exitFailed;
    }
    BookedList& list = session.bookedList();
    // The service asks from its thread; the list is changed on this one only.
    ReminderService reminders(list, session.clock(), *scheduler, wake, [&context, &list] {
        QMetaObject::invokeMethod(
            &context, [&list] { list.purgePastRows(); }, Qt::QueuedConnection);
    });
    reminders.setLeadMinutes(session.settings().reminderLeadMinutes());
    // Noted in the record even while the desktop program reminds: whichever program reminds when
    // it is due shows it.
    onSnooze = [&reminders](const std::vector<RemindedProgramme>& programmes) { reminders.snooze(programmes); };
    // Shared with the desktop program: neither reminds of a programme the other did.
    ReminderRecord record(session.dataFolder());
    const auto catchUp = [&session, &reminders] { reminders.catchUp(session.catalog(), session.pages().getRules()); };
    reminders.keepRecord(record,
                         [&context, &catchUp] { QMetaObject::invokeMethod(&context, catchUp, Qt::QueuedConnection); });

    // Each line starts with the local time it was shown at, in the session's zone, so a log of a
    // long run (a systemd journal, a file) says when each reminder came.
    const auto print = [&console, &session, &reminders](const QString& title, const QString& text) {
        const QDateTime shown = QDateTime::fromMSecsSinceEpoch(session.clock().nowMs(), session.clock().timeZone());
        if (console.json())
            console.document(QJsonObject{{u"title"_s, title},
                                         {u"text"_s, text},
                                         {u"shown"_s, shown.toString(Qt::ISODate)},
                                         {u"leadMinutes"_s, reminders.leadMinutes()}});
        else
            console.line(shown.toString(u"yyyy-MM-dd HH:mm:ss"_s) + u' ' + text);
    };
    bool toldMissing = false;
    onShown = print;
    onMissing = [&](const QString& title, const QString& text) {
        if (!toldMissing)
            console.note(CliText::tr("qarlin-cli: no desktop notification service answered; "
                                     "reminders are printed here only."));
        toldMissing = true;
        print(title, text);
    };

    // Bookings changed by another command (book, rules, update) take effect at once, as a rebuild
    // of the booked list does in the desktop program.
    QFileSystemWatcher watcher;
    QTimer settle;
    settle.setSingleShot(true);
    settle.setInterval(300);
    const auto watch = [&] {
        const QStringList paths{session.dataFolder(), session.bookingsFile().filePath(),
                                session.store().programsFolder(), InstanceLock::lockFilePath(session.dataFolder())};
        for (const QString& path : paths)
            if (!watcher.files().contains(path) && !watcher.directories().contains(path) && QFileInfo::exists(path))
                watcher.addPath(path);
    };
    watch();
    QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, &settle, qOverload<>(&QTimer::start));
    QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &settle, qOverload<>(&QTimer::start));
    // While the desktop program runs it reminds, and this stands down; it resumes when it ends.
    bool standingDown = false;
    QString loaded;
    const auto reload = [&] {
        loaded = bookingsFingerprint(session);
        session.loadBookingsAndListings();
    };
    QObject::connect(&settle, &QTimer::timeout, &context, [&] {
        watch();
        if (standingDown || bookingsFingerprint(session) == loaded)
            return;
        reload();
        catchUp();
    });
    const auto checkDesktop = [&] {
        const std::optional<InstanceLock::Holder> desktop = runningDesktop(session);
        if (desktop && !standingDown) {
            standingDown = true;
            reminders.stopReminders();
            console.note(CliText::tr("qarlin-cli: the desktop program (process %1) reminds while it runs; reminding "
                                     "resumes when it ends.")
                             .arg(desktop->pid));
        } else if (!desktop && standingDown) {
            standingDown = false;
            reload();
            if (!reminders.startReminders())
                return;
            catchUp();
            console.note(CliText::tr("qarlin-cli: the desktop program has ended; reminding of %1 booked programmes.")
                             .arg(session.bookedList().count()));
        }
    };
    QTimer desktopCheck;
    desktopCheck.setInterval(desktopCheckMs);
    QObject::connect(&desktopCheck, &QTimer::timeout, &context, checkDesktop);
    QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, &context, checkDesktop);
    // Loaded only once the watch stands, so a change made meanwhile is not missed.
    reload();

    SignalWatcher interrupts;
    QObject::connect(&interrupts, &SignalWatcher::interrupted, &context, [] { QCoreApplication::quit(); });

    if (!reminders.startReminders()) {
        console.error(CliText::tr("the reminder service could not start."));
        return exitFailed;
    }
    desktopCheck.start();
    checkDesktop();
    if (!standingDown)
        catchUp();
    const int lead = reminders.leadMinutes();
    if (standingDown)
        console.note(CliText::tr("qarlin-cli: Ctrl-C ends."));
    else if (lead > 0)
        console.note(CliText::tr("qarlin-cli: reminding of %1 booked programmes, each %2 min before it starts; "
                                 "Ctrl-C ends.")
                         .arg(list.count())
                         .arg(lead));
    else
        console.note(CliText::tr("qarlin-cli: reminding of %1 booked programmes; Ctrl-C ends.").arg(list.count()));
    QCoreApplication::exec();
    reminders.stopReminders();
    return exitOk;
}

} // namespace

Command remindCommand() {
    return Command{
        .name = u"remind"_s,
        .synopsis = u"remind"_s,
        .summary = CliText::tr("Remind of every booked programme at its start, or ReminderLeadMinutes before it (a "
                               "desktop notification and a line here with the local time), until interrupted."),
        .options = {},
        .minArguments = 0,
        .maxArguments = 0,
        .runningClock = true,
        .run = runRemind,
    };
}

} // namespace qarlin::cli
