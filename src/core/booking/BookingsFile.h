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
// skipped on its own. Saving writes the whole document through a save file, so a failed save
// leaves the previous file as it was. Runs on the thread that owns the pages and the listings.

#include "core/booking/BookingPages.h"
#include "core/booking/BookingRule.h"
#include "core/schedule/ChannelCatalog.h"
#include "core/update/ScheduleStore.h"

#include <QByteArray>
#include <QString>

namespace qarlin {

class BookingsFile final {
public:
    static constexpr int UserPart = 1;
    static constexpr int RulePart = 2;
    static constexpr const char16_t* fileName = u"tv.qdx";

    enum class SaveOutcome { NothingToSave, Saved, Failed };

    explicit BookingsFile(const ScheduleStore& store);

    // <data folder>/tv.qdx
    QString filePath() const;

    // Applies the parts selected by `mode` (UserPart, RulePart or both; the user part first).
    // The user part applies only when its week is the current week. False when the file is
    // missing or does not parse; then nothing changed.
    bool loadBookings(int mode, ChannelCatalog& catalog, BookingPages& pages) const;
    // Writes a complete new file from the listing flags and `rules`; false when it failed.
    bool saveBookings(const ChannelCatalog& catalog, const RuleList& rules) const;
    // Saves when bookingsChanged, the rule-edit mark or the modified mark is set (storing pending
    // rule edits first), then clears the marks; a failed save keeps them set so the next save
    // tries again. With `refresh`, rebuilds the booked list and wakes the reminders afterwards.
    SaveOutcome saveIfModified(bool refresh, ChannelCatalog& catalog, BookingPages& pages) const;

    // The same on documents in memory. `weekKey` is the key of the current week.
    static bool applyDocument(const QByteArray& document, int mode, const QString& weekKey, ChannelCatalog& catalog,
                              BookingPages& pages);
    static QByteArray makeDocument(const QString& weekKey, const ChannelCatalog& catalog, const RuleList& rules);

private:
    const ScheduleStore& m_store;
};

} // namespace qarlin
