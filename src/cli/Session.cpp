/*
 * Holds what one run of the command-line program works with: settings, clock, store, catalog,
 * bookings and the write lock. fromCommandLine picks the zone, then the clock, and builds the
 * Session; commands then load listings with or without bookings into the shared catalog.
 * m_loadedWeek records which week those rows belong to, and the booking calls, the shown Monday
 * and the default day all follow it. A change must be made with the lock from lockForWriting held,
 * and saveBookings refuses to write over a bookings file that could not be read.
 */
#include "cli/Session.h"

#include "cli/CliText.h"
#include "cli/CommandLine.h"
#include "cli/ShiftedClock.h"
#include "core/platform/Clock.h"
#include "core/platform/DataFolder.h"
#include "core/schedule/ListingLoader.h"
#include "core/schedule/WeekModel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QThread>

using namespace Qt::StringLiterals;

namespace qarlin::cli {

namespace {

// The user's channel list; what cannot be used of it is said on stderr and left out.
UserChannelFile readUserChannels(const Settings& settings, const Console& console) {
    // Problems never stop the program: a file that fails to read gives one note, a single bad
    // channel gives a note of its own, and whatever was read is still returned.
    UserChannelFile file(UserChannelFile::pathBeside(settings.filePath()));
    if (!file.read())
        console.note(
            CliText::tr("qarlin-cli: %1; the channels beyond the catalog are left out.").arg(file.errorText()));
    for (const QString& problem : file.problems())
        console.note(CliText::tr("qarlin-cli: %1; that channel is left out.").arg(problem));
    return file;
}

} // namespace

// Later members are built from earlier ones: the store from the folder and the clock, the catalog
// from the user's channels, the channel list and the booked list from the catalog. C++ initialises
// members in the order of their declaration, so the class must declare them in this order. `clock`
// must not be null, as it is dereferenced here.
Session::Session(Console& console, Settings settings, std::unique_ptr<Clock> clock, QString dataFolder)
    : m_console(console), m_settings(std::move(settings)), m_clock(std::move(clock)),
      m_dataFolder(std::move(dataFolder)), m_store(m_dataFolder, *m_clock),
      m_userChannelFile(readUserChannels(m_settings, m_console)), m_catalog(m_userChannelFile.channels()),
      m_channels(m_catalog, m_settings.favourites()), m_bookingsFile(m_store), m_bookedList(m_catalog, *m_clock),
      m_pages(&m_bookedList) {}

std::optional<std::int64_t> Session::parseLocalTime(const QString& text, const QTimeZone& zone) {
    // Date and time are read apart so that the system's own zone plays no part.
    const QStringList parts = text.split(u' ');
    // Exactly one space is accepted; two spaces in a row would make an empty third part and be
    // refused.
    if (parts.size() != 2)
        return std::nullopt;
    const QDate date = QDate::fromString(parts.at(0), u"yyyy-MM-dd"_s);
    // The longer form is tried first: "19:00:30" matches at once, while "19:00" fails here and is
    // read by the shorter pattern below, with 0 seconds.
    QTime time = QTime::fromString(parts.at(1), u"HH:mm:ss"_s);
    if (!time.isValid())
        time = QTime::fromString(parts.at(1), u"HH:mm"_s);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime inZone(date, time, zone);
    // A time inside a daylight-saving gap comes back moved; it does not exist there.
    if (!inZone.isValid() || inZone.date() != date || inZone.time() != time)
        return std::nullopt;
    return inZone.toMSecsSinceEpoch();
}

// The zone is settled before the clock, because --now is a local time that has no meaning without
// it. When nullptr is returned, `*error` holds the reason, so `error` must point to a string.
std::unique_ptr<Session> Session::fromCommandLine(const CommandLine& commandLine, Console& console, QString* error) {
    Settings settings;
    QTimeZone zone;
    std::optional<QString> unreadableZone;
    if (commandLine.isSet(CommandLine::tzOption)) {
        const std::optional<QTimeZone> given = Settings::knownTimeZone(commandLine.timeZone());
        if (!given) {
            *error = CliText::tr("--tz wants an IANA time zone name such as Asia/Shanghai, not \"%1\".")
                         .arg(commandLine.timeZone());
            return nullptr;
        }
        zone = *given;
    } else {
        zone = settings.timeZone();
        // Asked only without --tz. A zone given on the command line leaves this empty, and
        // admitCommand then lets every command pass.
        unreadableZone = settings.unreadableSystemZone();
        // Without a readable system zone, admitCommand says what is wrong with both.
        if (settings.timeZoneUnknown() && !unreadableZone)
            console.note(CliText::tr("qarlin-cli: the TimeZone setting \"%1\" in %2 is no known time zone; the "
                                     "system's zone %3 is used.")
                             .arg(settings.timeZoneName(), settings.filePath(), QString::fromUtf8(zone.id())));
    }
    std::unique_ptr<Clock> clock;
    if (commandLine.isSet(CommandLine::nowOption)) {
        const std::optional<std::int64_t> now = parseLocalTime(commandLine.now(), zone);
        if (!now) {
            *error = CliText::tr("--now wants a local time \"YYYY-MM-DD HH:MM[:SS]\" that exists in %1, not \"%2\".")
                         .arg(QString::fromUtf8(zone.id()), commandLine.now());
            return nullptr;
        }
        // A command marked runningClock needs time to go on from the given moment, so it gets a
        // ShiftedClock. For the others, and when there is no command, time stands still at --now,
        // which keeps their output repeatable.
        const bool runs = commandLine.command() != nullptr && commandLine.command()->runningClock;
        if (runs)
            clock = std::make_unique<ShiftedClock>(zone, *now);
        else
            clock = std::make_unique<FixedClock>(zone, *now);
    } else {
        clock = std::make_unique<SystemClock>(zone);
    }
    auto session = std::make_unique<Session>(console, std::move(settings), std::move(clock),
                                             DataFolder::resolve(commandLine.dataDir()));
    // Handed over after construction, since the constructor has no parameter for it; the settings
    // it came from have already been moved into the session.
    session->m_unreadableZone = std::move(unreadableZone);
    return session;
}

void Session::refuseUnreadableZone() const {
    m_console.error(
        CliText::tr("no usable TimeZone is set and the system's time zone \"%1\" is none that Qt can read, so "
                    "nothing was changed (the week and the days of the bookings depend on it); set one with "
                    "\"qarlin-cli config set TimeZone Asia/Shanghai\" or --tz.")
            .arg(m_unreadableZone.value_or(QString())));
}

// A readable zone passes silently. Otherwise a command that would write is refused and one that
// only reads goes on with a warning. writesData is called with the command line, so one command
// can count as writing with some arguments and as reading with others.
bool Session::admitCommand(const CommandLine& commandLine) const {
    if (!m_unreadableZone)
        return true;
    const Command* command = commandLine.command();
    if (command != nullptr && command->writesData != nullptr && command->writesData(commandLine)) {
        refuseUnreadableZone();
        return false;
    }
    m_console.note(CliText::tr("qarlin-cli: warning: no usable TimeZone is set and the system's time zone \"%1\" is "
                               "none that Qt can read; times are read in UTC. Set one with \"qarlin-cli config set "
                               "TimeZone Asia/Shanghai\".")
                       .arg(*m_unreadableZone));
    return true;
}

// Fills the catalog's channels in place and keeps the week the loader settled on, which
// nextWeekShown() and rowsWeek() report from then on.
void Session::loadListings() {
    m_loadedWeek = ListingLoader(m_store, m_clock->timeZone()).loadAllListings(m_catalog);
}

// For commands that work on the list of booked programmes: after the files are read, that list is
// rebuilt. With `reload` false the rows already in the catalog are kept.
void Session::loadBookingsAndListings(bool reload) {
    loadBookingsFile(reload);
    m_pages.rebuildBookedList();
}

// For commands that only show rows: the rule marks are put on the entries, without rebuilding the
// whole booked list.
void Session::loadMarkedListings() {
    loadBookingsFile(true);
    m_bookedList.applyRuleMarks(m_pages.rules());
}

void Session::loadBookingsFile(bool reload) {
    // The desktop program's order: rules at start-up, then the listings, then the user part.
    const bool present = QFileInfo::exists(m_bookingsFile.filePath());
    // A missing file counts as readable, since it only means that nothing has been booked yet. A
    // present file that fails to load sets the flag to false, and requireReadableBookings later
    // blocks saving because of it.
    m_bookingsReadable = !present || m_bookingsFile.loadBookings(BookingsFile::RulePart, m_catalog, m_pages);
    if (!m_bookingsReadable)
        m_console.note(u"qarlin-cli: "_s + m_bookingsFile.filePath() +
                       u" is not a bookings file that can be read; its rules and bookings are left out."_s);
    // Must come before the user part below: loading sets m_loadedWeek, and rowsWeek() would
    // otherwise name the week of the rows before the reload.
    if (reload)
        loadListings();
    // The next week's bookings live beside tv.qdx: they load whatever state tv.qdx is in.
    if (m_bookingsReadable)
        m_bookingsFile.loadBookings(BookingsFile::UserPart, m_catalog, m_pages, rowsWeek());
}

// Swaps the rows in the catalog for next week's and puts the bookings and rule marks on them. It
// returns false before changing anything if that week has no folder. The bookings file must have
// been read before, because m_bookingsReadable and the rules are used as they stand.
bool Session::showNextWeek() {
    const ScheduleStore& store = m_store;
    if (!ScheduleStore::pathExists(store.nextWeekFolder()))
        return false;
    // A store whose current week is the next one reads its folder with its week's starts.
    const QTimeZone zone = m_clock->timeZone();
    // The base is in seconds and the clock wants milliseconds; the added 43,200,000 ms are twelve
    // hours, which puts the clock well inside the first day of that week.
    const FixedClock inNextWeek(zone, store.nextWeekBase() * 1000 + 12 * 3600 * 1000);
    const ScheduleStore nextWeek(m_dataFolder, inNextWeek);
    // A channel without a file that week must not keep this week's rows under next week's key.
    m_catalog.forEachChannel([](Channel& channel) {
        for (DayList& day : channel.days)
            day.clear();
    });
    ListingLoader(nextWeek, zone).loadAllListings(m_catalog);
    // Set by hand because the temporary store regards this week as its current one. It has to
    // happen before rowsWeek() is called below.
    m_loadedWeek = WeekUsed::Next;
    if (m_bookingsReadable)
        m_bookingsFile.loadBookings(BookingsFile::UserPart, m_catalog, m_pages, rowsWeek());
    m_bookedList.applyRuleMarks(m_pages.rules());
    return true;
}

// Guards against saving over a file whose contents never reached memory, which would lose them.
// Next week's file is checked only when its rows are shown.
bool Session::requireReadableBookings() const {
    QString unreadable;
    if (!m_bookingsReadable)
        unreadable = m_bookingsFile.filePath();
    else if (rowsWeek() == BookingsFile::RowsWeek::Next && m_bookingsFile.nextWeekReadProblem())
        unreadable = m_bookingsFile.nextWeekFile().filePath();
    if (unreadable.isEmpty())
        return true;
    m_console.error(CliText::tr("nothing was changed, so as not to write over %1; repair or remove that file first.")
                        .arg(unreadable));
    return false;
}

// The caller should already hold the lock, as this does not take it. `vacated` is passed on to the
// bookings file unchanged.
bool Session::saveBookings(const std::vector<BookingsFile::StoredBooking>& vacated) {
    if (!requireReadableBookings())
        return false;
    if (!QDir().mkpath(m_dataFolder)) {
        m_console.error(CliText::tr("cannot create the data folder %1.").arg(m_dataFolder));
        return false;
    }
    // Only Failed is an error; any other outcome, such as having nothing to write, counts as
    // success.
    if (m_bookingsFile.saveIfModified(true, m_catalog, m_pages, vacated, rowsWeek()) ==
        BookingsFile::SaveOutcome::Failed) {
        if (rowsWeek() == BookingsFile::RowsWeek::Next)
            m_console.error(CliText::tr("could not save %1 and %2; they were left as they were.")
                                .arg(m_bookingsFile.filePath(), m_bookingsFile.nextWeekFile().filePath()));
        else
            m_console.error(CliText::tr("could not save %1; it was left as it was.").arg(m_bookingsFile.filePath()));
        return false;
    }
    return true;
}

// First half of carrying bookings over a change of the listings: call this before the change and
// followBookings after it. An empty follower is returned when there is no bookings file, it cannot
// be read, or this week has no folder.
BookingFollower Session::holdBookings() {
    if (!QFileInfo::exists(m_bookingsFile.filePath()) || m_bookingsFile.readProblem() ||
        !QFileInfo(m_store.currentWeekFolder()).isDir())
        return {};
    loadListings();
    // The loader can settle on next week's rows. This week's bookings have no rows to be held by
    // then, so nothing is recorded.
    if (nextWeekShown())
        return {};
    m_bookingsFile.loadBookings(BookingsFile::UserPart, m_catalog, m_pages);
    return BookingFollower(m_catalog, m_store.currentWeekKey());
}

bool Session::followBookings(const BookingFollower& held, BookingFollower::Outcome& outcome) {
    // The week key is read again here and passed along with the one stored in `held`, as the week
    // may have changed between the two calls.
    outcome = held.follow(m_catalog, m_store.currentWeekKey());
    if (outcome.moved.empty())
        return true;
    // The bookings moved in the catalog without the pages taking part, so they are told that there
    // is something to save.
    m_pages.markBookingsChanged();
    // The lock is taken first, and if that fails nothing is saved. It stays held afterwards until
    // unlockWriting() or the end of the session.
    return lockForWriting() && saveBookings(outcome.vacated());
}

bool Session::nextWeekShown() const {
    return m_loadedWeek == WeekUsed::Next;
}

BookingsFile::RowsWeek Session::rowsWeek() const {
    return nextWeekShown() ? BookingsFile::RowsWeek::Next : BookingsFile::RowsWeek::Current;
}

// The store always counts from the clock's own week, so next week's rows need seven days more:
// 2011-4-11 becomes 2011-4-18.
QDate Session::shownMonday() const {
    const QDate monday = m_store.currentMonday();
    return nextWeekShown() ? monday.addDays(7) : monday;
}

int Session::defaultDayTab() const {
    // Today lies outside next week, so that week opens on its Monday.
    return nextWeekShown() ? WeekModel::tabIndex(0) : WeekModel(*m_clock).todayTab();
}

bool Session::listingsEmpty() const {
    bool empty = true;
    m_catalog.forEachChannel([&](const Channel& channel) {
        for (const DayList& day : channel.days)
            if (!day.empty())
                empty = false;
    });
    return empty;
}

QString Session::noListingsHint() const {
    return u"qarlin-cli: "_s + noListingsSentence();
}

QString Session::noListingsSentence() const {
    return CliText::tr("no listings are installed for the week %1 or %2 in %3; \"qarlin-cli update\" fetches them.")
        .arg(m_store.currentWeekKey(), m_store.nextWeekKey(), m_store.programsFolder());
}

// Takes the lock that keeps two programs from writing the bookings at once, waiting up to waitMs
// for another run of this program. Calling it again while the lock is held returns true at once.
// On failure the reason has already been printed, so callers just stop.
bool Session::lockForWriting(int waitMs) {
    if (m_lock != nullptr && m_lock->isLocked())
        return true;
    // A writer that admitCommand did not know of still writes nothing from the UTC stand-in.
    if (m_unreadableZone) {
        refuseUnreadableZone();
        return false;
    }
    // The lock lives beside "tv.qdx", so the folder must be there first.
    if (!QDir().mkpath(m_dataFolder)) {
        m_console.error(CliText::tr("cannot create the data folder %1.").arg(m_dataFolder));
        return false;
    }
    m_lock = std::make_unique<InstanceLock>(InstanceLock::lockFilePath(m_dataFolder));
    // The holder is told apart by program name: the same file name means another run of this tool,
    // which is worth waiting for; any other name is taken to be the desktop program.
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    const QDeadlineTimer deadline(waitMs);
    std::optional<InstanceLock::Holder> holder;
    for (;;) {
        // tryLock(0) does not wait, so the waiting is left to this loop, which can look at the
        // holder between attempts. With a waitMs of 0 one attempt is still made.
        if (m_lock->tryLock(0))
            return true;
        if (m_lock->error() == InstanceLock::Error::SymbolicLink) {
            m_console.error(CliText::tr("the lock file %1 is a symbolic link, which is not followed; remove it, and "
                                        "the next run makes the lock file anew.")
                                .arg(m_lock->path()));
            return false;
        }
        if (m_lock->error() == InstanceLock::Error::FileError) {
            m_console.error(CliText::tr("cannot open or lock the lock file %1.").arg(m_lock->path()));
            return false;
        }
        // The holder can be unknown for a moment while the lock changes hands; the last one seen
        // is then kept for the message at the end.
        if (std::optional<InstanceLock::Holder> now = m_lock->holder())
            holder = std::move(now);
        // Waiting would not help here: the desktop program may run for hours, and it would later
        // write its own state over this change.
        if (holder && holder->program != self) {
            m_console.error(CliText::tr("Qarlin is running (process %1) and writes tv.qdx from its own memory, so "
                                        "this change would be lost; make it there, or close Qarlin first.")
                                .arg(holder->pid));
            return false;
        }
        // Another qarlin-cli is writing (or the lock is just changing hands): look again soon,
        // since the desktop program may take the lock in between.
        if (deadline.hasExpired())
            break;
        // Sleeps 100 ms at most and never past the deadline: a waitMs of 250 gives pauses of about
        // 100, 100 and 50 ms.
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(100, deadline.remainingTime())));
    }
    if (holder)
        m_console.error(CliText::tr("another %1 (process %2) is still changing the bookings in %3; try again when it "
                                    "has finished.")
                            .arg(holder->program)
                            .arg(holder->pid)
                            .arg(m_dataFolder));
    else
        m_console.error(
            CliText::tr("another program is still changing the bookings in %1; try again when it has finished.")
                .arg(m_dataFolder));
    return false;
}

// Does nothing when the lock was never taken. The lock object is kept, but it no longer reports
// being locked, so the next lockForWriting() makes a new one and tries afresh.
void Session::unlockWriting() {
    if (m_lock != nullptr)
        m_lock->unlock();
}

} // namespace qarlin::cli
