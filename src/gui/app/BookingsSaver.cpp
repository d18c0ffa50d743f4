#include "gui/app/BookingsSaver.h"

#include "gui/booking/BookingPage.h"

#include "core/schedule/ChannelCatalog.h"

namespace qarlin::gui {

using SaveOutcome = BookingsFile::SaveOutcome;

BookingsSaver::BookingsSaver(const ScheduleStore& store, ChannelCatalog& catalog, BookingPage& page)
    : m_catalog(catalog), m_page(page), m_weekClock(store.clock()), m_weekStore(store.dataFolder(), m_weekClock),
      m_file(m_weekStore) {}

void BookingsSaver::listingsLoaded() {
    m_weekClock.moveToNow();
}

void BookingsSaver::rulesLoaded() {
    m_rulesInFile = m_page.getRules();
}

SaveOutcome BookingsSaver::saveIfModified(bool refresh) {
    const SaveOutcome outcome = m_file.saveIfModified(refresh, m_catalog, m_page);
    if (outcome == SaveOutcome::Saved)
        m_rulesInFile = m_page.getRules();
    return outcome;
}

bool BookingsSaver::hasUnsavedApplied() const {
    return m_page.bookingsChanged() || m_page.appliedRules() != m_rulesInFile;
}

SaveOutcome BookingsSaver::saveApplied() {
    if (!hasUnsavedApplied())
        return SaveOutcome::NothingToSave;
    const RuleList rules = m_page.appliedRules();
    if (!m_file.saveBookings(m_catalog, rules))
        return SaveOutcome::Failed;
    m_page.clearBookingsChanged();
    m_rulesInFile = rules;
    return SaveOutcome::Saved;
}

QByteArray BookingsSaver::bookingsDocument() const {
    return BookingsFile::makeDocument(weekKey(), m_catalog, {});
}

} // namespace qarlin::gui
