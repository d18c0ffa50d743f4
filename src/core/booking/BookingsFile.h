#pragma once

// BookingsFile: "tv.qdx" in the data folder, the user bookings of one week and the booking rules.
//
//   BookingsFile file(store);
//   file.loadBookings(BookingsFile::RulePart, catalog, pages);      // rules → pages.setRules
//   file.loadBookings(BookingsFile::UserPart, catalog, pages);      // flags on listing entries
//   file.saveIfModified(/*refresh=*/true, catalog, pages);          // save when a mark is set
//
// A user booking lives only as the `booked` flag of a listing entry: loading sets flags, saving
// collects every entry with booked set and bookedByRule clear. A file that does not parse (not
// XML, invalid UTF-8, another root) changes nothing; an element that lacks what it needs is
// skipped on its own. Runs on the thread that owns the pages and the listings.
//
// A save never loses a user booking it cannot see: the bookings of the file's week (when that is
// the week being saved) that no loaded row stands for, because their channel is unknown or the
// listings of their day are not loaded, are written again as they stood. Only a booking whose row
// is loaded and no longer booked (the user cancelled it) disappears.
//
// Saving writes the whole document to "tv.qdx.new" and renames it over "tv.qdx", so a failed or
// killed save leaves the previous file as it was, and at most that one temporary file, which the
// next save replaces. Writers hold the instance lock of the data folder.
//
// The loaded rows are of the current week, or of the next when that is the week shown (RowsWeek).
// "tv.qdx" keeps the current week's user bookings and the rules; the next week's go to
// NextWeekBookingsFile ("tv.next.qdx") in the same form, so they can be made on a Sunday for
// Monday. The user bookings of a week are read from "tv.qdx" when its week is that one, else from
// the side file when its is: at the week's turn the side file's bookings are the new current
// week's, and the first save of that week writes them into "tv.qdx" and removes the side file.
// A side file that cannot be read is never written over (nextWeekReadProblem).

#include "core/booking/BookingPages.h"
#include "core/booking/BookingRule.h"
#include "core/booking/NextWeekBookingsFile.h"
#include "core/schedule/ChannelCatalog.h"
#include "core/schedule/ScheduleStore.h"

#include <QByteArray>
#include <QFlags>
#include <QString>

#include <optional>
#include <vector>

namespace qarlin {

class BookingsFile final {
public:
    // The parts of the file a load applies.
    enum LoadPart { UserPart = 0x1, RulePart = 0x2 };
    Q_DECLARE_FLAGS(LoadParts, LoadPart)
    static constexpr const char16_t* fileName = u"tv.qdx";
    static constexpr const char16_t* temporaryFileName = u"tv.qdx.new";

    // One user booking as the file records it.
    struct StoredBooking {
        QString channel;
        int dayIndex = 0;
        QString time;
        friend bool operator==(const StoredBooking&, const StoredBooking&) = default;
    };

    enum class SaveOutcome { NothingToSave, Saved, Failed };

    // The week the loaded rows are of: the current week, or the next one when it is shown instead.
    enum class RowsWeek { Current, Next };

    // Why a bookings file that is there cannot be read: loading it changes nothing, and a save
    // would replace what it holds.
    struct ReadProblem {
        enum class Kind {
            CannotOpen,          // the file does not open or read; `detail` says why
            NotWellFormed,       // no well-formed XML: reading stopped at byte `offset` of `size`
            NotUtf8,             // bytes that are no valid UTF-8 (or no valid text)
            NotBookingsDocument, // XML, but not one "tv" element holding the bookings
        };
        Kind kind = Kind::CannotOpen;
        qint64 offset = -1;
        qint64 size = 0;
        // NotWellFormed: nothing after the failure closes a tag, so the document stops before its
        // elements end (a file cut short).
        bool truncated = false;
        QString detail;
    };

    explicit BookingsFile(const ScheduleStore& store);

    // <data folder>/tv.qdx
    QString filePath() const;

    // What keeps the file from being loaded; nothing when it is missing or loads.
    std::optional<ReadProblem> readProblem() const;
    // The file of the next week's bookings, and what keeps it from being loaded (as readProblem).
    const NextWeekBookingsFile& nextWeekFile() const { return m_nextWeek; }
    std::optional<ReadProblem> nextWeekReadProblem() const;
    // The key of the week `rows` names, as the store tells it now.
    QString weekKeyOf(RowsWeek rows) const;
    // The same for a document in memory, read as a load in the week `weekKey` reads it.
    static std::optional<ReadProblem> documentProblem(const QByteArray& document, const QString& weekKey);

    // Applies the parts selected by `parts` (UserPart, RulePart or both; the user part first).
    // The user part is the stored bookings of the week `rows` (from "tv.qdx" or the side file,
    // see above). False when neither file applied anything or parsed; then nothing changed.
    bool loadBookings(LoadParts parts, ChannelCatalog& catalog, BookingPages& pages,
                      RowsWeek rows = RowsWeek::Current) const;
    // Writes the rows' user bookings to the file of their week, keeping the bookings of that
    // week no loaded row stands for, except those in `vacated` (places whose booking has moved to
    // another row, see BookingFollower), and the rules to "tv.qdx". With rows of the next week,
    // "tv.qdx" keeps the current week's bookings as stored. False when a write failed or was
    // refused (an unreadable side file).
    bool saveBookings(const ChannelCatalog& catalog, const RuleList& rules,
                      const std::vector<StoredBooking>& vacated = {}, RowsWeek rows = RowsWeek::Current) const;
    // Saves when bookingsChanged, the rule-edit mark or the modified mark is set (storing pending
    // rule edits first), then clears the marks; a failed save keeps them set so the next save
    // tries again. With `refresh`, rebuilds the booked list and wakes the reminders afterwards.
    SaveOutcome saveIfModified(bool refresh, ChannelCatalog& catalog, BookingPages& pages,
                               const std::vector<StoredBooking>& vacated = {}, RowsWeek rows = RowsWeek::Current) const;

    // The row a stored booking is placed on: the first of its day whose time text, cut to the
    // eight characters a booking keeps, is `time`; null when there is none.
    static ProgramEntry* rowOf(const Channel& channel, int dayIndex, QStringView time);

    // The same on documents in memory. `weekKey` is the key of the current week.
    static bool applyDocument(const QByteArray& document, LoadParts parts, const QString& weekKey,
                              ChannelCatalog& catalog, BookingPages& pages);
    // `kept`: user bookings written besides the flagged rows (see unplacedBookings).
    static QByteArray makeDocument(const QString& weekKey, const ChannelCatalog& catalog, const RuleList& rules,
                                   const std::vector<StoredBooking>& kept = {});
    // The user bookings of `document`, when its week is `weekKey`, that loading would place on no
    // row of `catalog`: an unknown channel, or no row of that day with that time. In file order,
    // each once; nothing when the document does not parse.
    static std::vector<StoredBooking> unplacedBookings(const QByteArray& document, const QString& weekKey,
                                                       const ChannelCatalog& catalog);
    // The `date` of the document's user part; nothing when it has none or does not parse.
    static std::optional<QString> documentWeek(const QByteArray& document);

private:
    // The document holding the user bookings of `weekKey`: "tv.qdx" when its week is that one,
    // else the side file when its is; nothing when neither is.
    std::optional<QByteArray> storedWeek(const QString& weekKey) const;
    bool saveCurrentWeek(const ChannelCatalog& catalog, const RuleList& rules,
                         const std::vector<StoredBooking>& vacated) const;
    bool saveNextWeek(const ChannelCatalog& catalog, const RuleList& rules,
                      const std::vector<StoredBooking>& vacated) const;

    const ScheduleStore& m_store;
    NextWeekBookingsFile m_nextWeek;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(BookingsFile::LoadParts)

} // namespace qarlin
