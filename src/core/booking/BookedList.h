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
//   for (const BookedProgram& row : list.snapshot()) ...   // copies that outlive changes
//
// All changing calls run on one thread (the GUI thread); other threads only read, through
// withRows or snapshot. The lock is recursive: a pass may run inside a caller that holds it.
// Callers wake the reminder service after rebuildBookedList and refreshUserRows.
//
// The rows live in two row stores of the list, rule rows and user rows, each with the texts its
// rows view: a row stays at its address until it is removed (purgePastRows, refreshUserRows for
// user rows) or the list is rebuilt or cleared.

#include "core/booking/BookedListView.h"
#include "core/booking/BookedProgram.h"
#include "core/booking/BookedRowStore.h"
#include "core/booking/BookingRule.h"
#include "core/platform/Clock.h"
#include "core/schedule/ChannelCatalog.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace qarlin {

// The list's rows in order; each points into one of the list's row stores.
using BookedRows = std::vector<const BookedProgram*>;

// Copies of the booked rows at one moment with copies of their texts: valid for as long as the
// snapshot, whatever the list does meanwhile, and read without the booked-list lock.
class BookedSnapshot final {
public:
    auto begin() const { return m_rows.begin(); }
    auto end() const { return m_rows.end(); }
    std::size_t size() const { return m_rows.size(); }
    bool empty() const { return m_rows.empty(); }
    const BookedProgram& operator[](std::size_t index) const { return m_rows[index]; }

private:
    friend class BookedList;
    std::vector<BookedProgram> m_rows;
    std::unique_ptr<BookedTexts> m_texts = std::make_unique<BookedTexts>();
};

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
    BookedSnapshot snapshot() const;

    // Runs `read(rows)` under the booked-list lock and returns its result.
    template <typename Read> decltype(auto) withRows(Read&& read) const {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        return read(static_cast<const BookedRows&>(m_rows));
    }
    std::recursive_mutex& lock() const { return m_lock; }

    // Text 133, "(共%d个节目)".
    static QString countText(int count);

private:
    // The rule pass: settles the rule flags of every entry; with `userRows`, appends a rule row per
    // matching rule and makes the rows the user pass would append, in its order, into `userRows`.
    void rulePass(const RuleList& rules, std::int64_t now, std::vector<const BookedProgram*>* userRows);
    void userPass(std::int64_t now);
    // A new row in `store` for `entry` (not in the list yet); `title` and `channelLabel` are
    // already texts of `store`; `until` is when the programme leaves the air (0: not known).
    const BookedProgram& makeRow(BookedRowStore& store, const ProgramEntry& entry, int dayIndex, bool byRule,
                                 QStringView title, QStringView channelLabel, std::int64_t until);
    // Appends a row made in one of the stores to the list (and the view).
    void append(const BookedProgram& row) {
        m_rows.push_back(&row);
        if (m_view)
            m_view->appendRow(row);
    }

    ChannelCatalog& m_catalog;
    const Clock& m_clock;
    BookedListView* m_view = nullptr;
    mutable std::recursive_mutex m_lock;
    BookedRowStore m_ruleRows;
    BookedRowStore m_userRows;
    BookedRows m_rows;
    std::uint64_t m_nextId = 1;
};

} // namespace qarlin
