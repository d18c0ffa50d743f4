#pragma once

#include "core/booking/BookingRule.h"
#include "core/booking/BookingsFile.h"
#include "core/platform/Clock.h"
#include "core/schedule/ScheduleStore.h"

#include <QByteArray>
#include <QString>

#include <vector>

class QWidget;

namespace qarlin {
class ChannelCatalog;
}

namespace qarlin::gui {

class BookingPage;
class UnreadableBookingsFile;

// Brings the window's bookings and rules to "tv.qdx".
//
//   BookingsSaver saver(store, catalog, bookingPage, unreadable);
//   saver.rulesLoaded();                  // after the rules were read from the file
//   saver.listingsLoaded(rowsWeek);       // after a reload put new rows into the catalog
//   saver.loadUserPart();                 // their week's bookings as marks on them
//   saver.saveIfModified(true, frame);    // 保存 and Ctrl+S; false at exit
//   saver.saveApplied(frame);             // a save without being asked, before a reload
//
// Every save files the user bookings under the week key that was current when the rows that
// carry them were loaded, not the key of the moment: after the week's turn (or any change of the
// key) under a running program a save neither files last week's bookings as the new week's nor
// drops the ones the file holds for their own week. Rows of the next week (shown while the
// current week is not installed) take their marks from, and save them to, "tv.next.qdx". A file
// that could not be read is moved aside before anything is written (UnreadableBookingsFile).
class BookingsSaver final {
public:
    BookingsSaver(const ScheduleStore& store, ChannelCatalog& catalog, BookingPage& page,
                  UnreadableBookingsFile& unreadable);
    BookingsSaver(const BookingsSaver&) = delete;
    BookingsSaver& operator=(const BookingsSaver&) = delete;

    // The rows now in the catalog were loaded just now, of the week `rows` names: their bookings
    // belong to it.
    void listingsLoaded(BookingsFile::RowsWeek rows);
    // Marks the loaded rows with the stored bookings of their week.
    void loadUserPart();
    // The page's rules are what the file holds.
    void rulesLoaded();

    // The save of 保存, Ctrl+S and exit: when a mark is set, stores the shown rule's pending
    // edits, writes the bookings and every rule, and clears the marks; with `refresh` the booked
    // list is rebuilt and the reminders woken afterwards. `owner` carries a message box (null:
    // none).
    BookingsFile::SaveOutcome saveIfModified(bool refresh, QWidget* owner);
    // Writes the bookings and the rules as last applied (BookingPage::appliedRules) when either is
    // not in the file yet: no pending edit is stored and nothing is rebuilt. Clears only the
    // bookings' mark; the rule marks stay for the next saveIfModified.
    BookingsFile::SaveOutcome saveApplied(QWidget* owner);
    // True while saveApplied has something to write.
    bool hasUnsavedApplied() const;
    // Bookings followed their programmes to other rows (BookingFollower): the places they left are
    // not written again, and a save is due until one has written the file without them.
    void bookingsFollowed(const std::vector<BookingsFile::StoredBooking>& vacated);

    // The user bookings of the loaded rows as a document of their week, for BookingsFile::applyDocument.
    QByteArray bookingsDocument() const;
    // The key the bookings are filed under.
    QString weekKey() const { return m_file.weekKeyOf(m_rows); }

private:
    // Stands at the instant the shown rows were loaded, in the real clock's zone: the store the
    // saves go through reads its week key from it.
    class LoadedWeekClock final : public Clock {
    public:
        explicit LoadedWeekClock(const Clock& clock) : m_clock(clock), m_atMs(clock.nowMs()) {}
        void moveToNow() { m_atMs = m_clock.nowMs(); }
        std::int64_t nowMs() const override { return m_atMs; }
        QTimeZone timeZone() const override { return m_clock.timeZone(); }

    private:
        const Clock& m_clock;
        std::int64_t m_atMs;
    };

    ChannelCatalog& m_catalog;
    BookingPage& m_page;
    UnreadableBookingsFile& m_unreadable;
    LoadedWeekClock m_weekClock;
    ScheduleStore m_weekStore;
    BookingsFile m_file;
    RuleList m_rulesInFile;
    std::vector<BookingsFile::StoredBooking> m_vacated;
    BookingsFile::RowsWeek m_rows = BookingsFile::RowsWeek::Current;
};

} // namespace qarlin::gui
