#pragma once

// BookedList: every booked programme from now on, rule rows first, then the user's own rows.
//
//   BookedList list(catalog, clock);
//   list.setView(&view);                 // optional; mirrors every change
//   list.rebuildBookedList(rules);       // rule pass (sets/clears rule flags), then user pass
//   list.applyRuleMarks(rules);          // only the rule flags, for callers that show marks
//   list.refreshUserRows();              // after hand bookings changed: user rows only
//   list.purgePastRows();                // on the reminder service's request
//   list.withRows([](const BookedRows& rows) { ... });   // read under the booked-list lock
//
// All changing calls run on one thread (the GUI thread); other threads only read, through
// withRows or snapshot. The lock is recursive: a pass may run inside a caller that holds it.
// Callers wake the reminder service after rebuildBookedList and refreshUserRows.

#include "core/booking/BookedListView.h"
#include "core/booking/BookedProgram.h"
#include "core/booking/BookingRule.h"
#include "core/platform/Clock.h"
#include "core/schedule/ChannelCatalog.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace qarlin {

using BookedRows = std::vector<std::unique_ptr<BookedProgram>>;

class BookedList final {
public:
    BookedList(ChannelCatalog& catalog, const Clock& clock);
    BookedList(const BookedList&) = delete;
    BookedList& operator=(const BookedList&) = delete;

    // The view that mirrors the rows; nullptr for none. Set it while the list is empty.
    void setView(BookedListView* view) { m_view = view; }

    // Clears the list, applies the active rules to every future entry (one rule row per matching
    // rule; `booked`/`bookedByRule` set on a match, both cleared on a former rule booking that no
    // rule matches any more), adds the future user bookings, and writes the count text.
    void rebuildBookedList(const RuleList& rules);
    // Sets and clears the rule flags of every entry exactly as rebuildBookedList does, without
    // making rows: the rows, the view and the count text are left as they are.
    void applyRuleMarks(const RuleList& rules);
    // Replaces the user rows (from the first row with bookedByRule 0 to the end) with the current
    // future user bookings. Rule rows and the count text are left as they are.
    void refreshUserRows();
    // Removes rows whose start is earlier than now.
    void purgePastRows();
    // Deletes every row (the view is reset first).
    void clearBookedList();

    int count() const;
    // The clock the list reads "now" from (views that draw started rows use it too).
    const Clock& clock() const { return m_clock; }
    std::vector<BookedProgram> snapshot() const;

    // Runs `read(rows)` under the booked-list lock and returns its result.
    template <typename Read> decltype(auto) withRows(Read&& read) const {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        return read(static_cast<const BookedRows&>(m_rows));
    }
    std::recursive_mutex& lock() const { return m_lock; }

    // Text 133, "(共%d个节目)".
    static QString countText(int count);

private:
    struct UserCandidate {
        const ProgramEntry* entry;
        const Channel* channel;
        int day;
    };
    // The rule pass: settles the rule flags of every entry; with `rows`, appends a rule row per
    // matching rule and collects what the user pass would append, in its order.
    void rulePass(const RuleList& rules, std::int64_t now, std::vector<UserCandidate>* rows);
    void userPass(std::int64_t now);
    void append(const ProgramEntry& entry, const Channel& channel, int dayIndex, bool byRule);
    // `count` rule rows for one entry (one per matching rule), in a row.
    void appendRuleRows(const ProgramEntry& entry, const Channel& channel, int dayIndex, int count);

    ChannelCatalog& m_catalog;
    const Clock& m_clock;
    BookedListView* m_view = nullptr;
    mutable std::recursive_mutex m_lock;
    BookedRows m_rows;
    std::uint64_t m_nextId = 1;
};

} // namespace qarlin
