#pragma once

#include "cli/Console.h"
#include "core/booking/BookedList.h"
#include "core/booking/BookingFollower.h"
#include "core/booking/BookingsFile.h"
#include "core/booking/PlainBookingPages.h"
#include "core/platform/Clock.h"
#include "core/platform/InstanceLock.h"
#include "core/platform/Settings.h"
#include "core/schedule/ChannelCatalog.h"
#include "core/schedule/ChannelList.h"
#include "core/schedule/ListingLoader.h"
#include "core/schedule/ScheduleStore.h"
#include "core/schedule/UserChannelFile.h"

#include <QDate>
#include <QString>

#include <memory>
#include <optional>

namespace qarlin::cli {

class CommandLine;

// What every command works with: the console, the settings (Qarlin.conf), the clock (--now, --tz,
// else the TimeZone setting), the data folder with its schedule store, and the channel catalog
// with the listings once they are loaded.
class Session final {
public:
    Session(Console& console, Settings settings, std::unique_ptr<Clock> clock, QString dataFolder);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Builds the session from the global options and the user's Qarlin.conf; nullptr with a usage
    // error sentence when --now or --tz cannot be read. A TimeZone setting that names no zone
    // gives the system's zone, with a note on stderr; a system zone that cannot be read gives
    // UTC (see admitCommand).
    static std::unique_ptr<Session> fromCommandLine(const CommandLine& commandLine, Console& console, QString* error);

    // Whether the command may run in the session's zone. In the UTC that stands in for a system
    // zone that cannot be read, a command that reads runs after a warning, and one that writes is
    // refused (false after saying why): its week key and days would not be the user's.
    bool admitCommand(const CommandLine& commandLine) const;

    // "yyyy-MM-dd HH:mm[:ss]" as an instant of local time in `zone`; nothing for a text that is
    // no such time or a local time the zone skips.
    static std::optional<std::int64_t> parseLocalTime(const QString& text, const QTimeZone& zone);

    Console& console() const { return m_console; }
    Settings& settings() { return m_settings; }
    const Clock& clock() const { return *m_clock; }
    const QString& dataFolder() const { return m_dataFolder; }
    const ScheduleStore& store() const { return m_store; }
    ChannelCatalog& catalog() { return m_catalog; }
    // The catalog's channels with the user's own and the favourites (the Favourites setting).
    ChannelList& channels() { return m_channels; }
    // The user's channel list as read at the start ("channels.ini" beside the settings file).
    const UserChannelFile& userChannelFile() const { return m_userChannelFile; }

    // Reloads every channel from the store as the desktop program does (current week's folder,
    // else the next week's); remembers which week was read.
    void loadListings();
    bool listingsLoaded() const { return m_loadedWeek.has_value(); }
    bool nextWeekShown() const;
    // The week the loaded rows are of, as the bookings file is told.
    BookingsFile::RowsWeek rowsWeek() const;
    // Puts the installed next week's listings in place of the loaded ones, with the marks of its
    // user bookings (from "tv.next.qdx") and of the rules, so that its programmes can be booked;
    // the saves go to that week from then on. False when the next week is not installed.
    bool showNextWeek();
    // The Monday of the week the listings were read for.
    QDate shownMonday() const;
    // The day tab the desktop program would show after this load: today's, or Monday when the
    // next week's listings were read.
    int defaultDayTab() const;
    // True when no channel has a single row (no week installed yet).
    bool listingsEmpty() const;
    // The hint printed when nothing is installed, and its sentence without the program's name.
    QString noListingsHint() const;
    QString noListingsSentence() const;

    // What the desktop program holds after an update: the rules, the listings, the user
    // bookings of this week on them, and the booked list rebuilt from both. A "tv.qdx" that
    // exists but cannot be read is ignored with a note; bookingsReadable() then says false and
    // a writing command must not save over it.
    // With `reload` false the listings loaded last are kept (an update just reloaded them).
    void loadBookingsAndListings(bool reload = true);
    // The same marks on the listings (rule flags as a rebuild sets them, the user bookings)
    // without building the booked list, for commands that only show or change marks.
    void loadMarkedListings();
    bool bookingsReadable() const { return m_bookingsReadable; }
    // For writing commands: false (after saying why) when "tv.qdx" exists but cannot be read, or,
    // while the next week's rows are loaded, "tv.next.qdx" does.
    bool requireReadableBookings() const;
    const BookingsFile& bookingsFile() const { return m_bookingsFile; }
    BookedList& bookedList() { return m_bookedList; }
    PlainBookingPages& pages() { return m_pages; }
    // Saves the changed bookings as the desktop program's "保存" does (atomically, then the
    // booked list rebuilt); false after printing why. `vacated`: see BookingsFile::saveBookings.
    bool saveBookings(const std::vector<BookingsFile::StoredBooking>& vacated = {});

    // Before an update or an import replaces the installed current week: loads that week and the
    // file's user part on it and holds its single bookings with their titles. Holds none when
    // "tv.qdx" is missing or cannot be read, or the current week is not installed.
    BookingFollower holdBookings();
    // Once the new week is loaded with the file's bookings (loadBookingsAndListings): moves the
    // held bookings whose rows are gone and, when any moved, saves "tv.qdx" under the writer
    // lock. False after saying why it could not be saved; `outcome` says what moved and what
    // was lost either way.
    bool followBookings(const BookingFollower& held, BookingFollower::Outcome& outcome);

    // Takes the instance lock ("Qarlin.lock" in the data folder, created when missing) before the
    // store or "tv.qdx" is changed, and keeps it for the session's life. The desktop program
    // writes "tv.qdx" from its memory when it ends, so while it holds the lock this refuses at
    // once; another qarlin-cli writer is waited for (up to `waitMs`). False after the reason
    // (with the holder's process) was printed.
    bool lockForWriting(int waitMs = 30000);
    // Lets go of the lock taken by lockForWriting (a writer done before the session ends).
    void unlockWriting();

private:
    void refuseUnreadableZone() const;
    // Rules, then the listings (unless `reload` is false), then the user part.
    void loadBookingsFile(bool reload);

    Console& m_console;
    Settings m_settings;
    std::unique_ptr<Clock> m_clock;
    QString m_dataFolder;
    ScheduleStore m_store;
    UserChannelFile m_userChannelFile;
    ChannelCatalog m_catalog;
    ChannelList m_channels;
    std::optional<WeekUsed> m_loadedWeek;
    BookingsFile m_bookingsFile;
    BookedList m_bookedList;
    PlainBookingPages m_pages;
    bool m_bookingsReadable = true;
    std::unique_ptr<InstanceLock> m_lock;
    // The name of the system zone that could not be read, when the session's zone is the UTC
    // standing in for it.
    std::optional<QString> m_unreadableZone;
};

} // namespace qarlin::cli
