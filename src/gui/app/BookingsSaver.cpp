/*
 * Decides whether a save is due from the page's marks, the rules remembered as being in the file
 * and the places that moved bookings left. Writes go through a store whose clock is frozen at the
 * last load, so the week key does not drift. A refused or failed save leaves the remembered rules
 * and the vacated places untouched, so the next attempt starts from the same state.
 */
#include "gui/app/BookingsSaver.h"

#include "gui/app/UnreadableBookingsFile.h"
#include "gui/booking/BookingPage.h"

#include "core/schedule/ChannelCatalog.h"

namespace qarlin::gui {

using SaveOutcome = BookingsFile::SaveOutcome;

// The clock, the store and the file must stay declared in this order, since each is built from the
// one before.
BookingsSaver::BookingsSaver(const ScheduleStore& store, ChannelCatalog& catalog, BookingPage& page,
                             UnreadableBookingsFile& unreadable)
    : m_catalog(catalog), m_page(page), m_unreadable(unreadable), m_weekClock(store.clock()),
      m_weekStore(store.dataFolder(), m_weekClock), m_file(m_weekStore) {}

void BookingsSaver::listingsLoaded(BookingsFile::RowsWeek rows) {
    m_weekClock.moveToNow();
    m_rows = rows;
}

void BookingsSaver::loadUserPart() {
    m_file.loadBookings(BookingsFile::UserPart, m_catalog, m_page, m_rows);
}

void BookingsSaver::rulesLoaded() {
    m_rulesInFile = m_page.getRules();
}

SaveOutcome BookingsSaver::saveIfModified(bool refresh, QWidget* owner) {
    const bool marked = m_page.bookingsChanged() || m_page.ruleEditMark() || m_page.modifiedMark();
    // A refused save keeps the marks, as a failed one does; the refresh is the save step's all the same.
    if (marked && !m_unreadable.clearTheWay(owner)) {
        if (refresh) {
            m_page.rebuildBookedList();
            m_page.wakeReminders();
        }
        return SaveOutcome::Failed;
    }
    const SaveOutcome outcome = m_file.saveIfModified(refresh, m_catalog, m_page, m_vacated, m_rows);
    if (outcome == SaveOutcome::Saved) {
        m_rulesInFile = m_page.getRules();
        m_vacated.clear();
    }
    // Moved bookings the file does not hold yet set no mark of the pages.
    if (outcome == SaveOutcome::NothingToSave && !m_vacated.empty())
        return saveApplied(owner);
    return outcome;
}

bool BookingsSaver::hasUnsavedApplied() const {
    return m_page.bookingsChanged() || m_page.appliedRules() != m_rulesInFile || !m_vacated.empty();
}

void BookingsSaver::bookingsFollowed(const std::vector<BookingsFile::StoredBooking>& vacated) {
    // Appends, so places left in several moves add up until one save succeeds.
    m_vacated.insert(m_vacated.end(), vacated.begin(), vacated.end());
}

SaveOutcome BookingsSaver::saveApplied(QWidget* owner) {
    // Also ends the call from saveIfModified early when nothing is left to write.
    if (!hasUnsavedApplied())
        return SaveOutcome::NothingToSave;
    if (!m_unreadable.clearTheWay(owner))
        return SaveOutcome::Failed;
    // One copy is both written and remembered, so m_rulesInFile matches what was passed to the
    // file.
    const RuleList rules = m_page.appliedRules();
    if (!m_file.saveBookings(m_catalog, rules, m_vacated, m_rows))
        return SaveOutcome::Failed;
    m_page.clearBookingsChanged();
    m_rulesInFile = rules;
    m_vacated.clear();
    return SaveOutcome::Saved;
}

QByteArray BookingsSaver::bookingsDocument() const {
    return BookingsFile::makeDocument(weekKey(), m_catalog, {});
}

} // namespace qarlin::gui
