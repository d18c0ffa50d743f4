#include "core/booking/BookedList.h"

#include "core/booking/BookingRuleIndex.h"

#include <algorithm>

namespace qarlin {

BookedList::BookedList(ChannelCatalog& catalog, const Clock& clock) : m_catalog(catalog), m_clock(clock) {}

QString BookedList::countText(int count) {
    return u"(共" + QString::number(count) + u"个节目)";
}

void BookedList::append(const ProgramEntry& entry, const Channel& channel, int dayIndex, bool byRule,
                        const QString* title) {
    auto row = std::make_unique<BookedProgram>();
    row->timeText = bookedDayName(dayIndex) + u' ' + entry.timeText;
    row->title = title ? *title : QString(entry.title);
    row->channelLabel = channel.displayName;
    row->start = entry.start;
    row->booked = byRule ? 1 : entry.booked;
    row->bookedByRule = byRule ? 1 : 0;
    row->id = m_nextId++;
    m_rows.push_back(std::move(row));
    if (m_view)
        m_view->appendRow(*m_rows.back());
}

void BookedList::appendRuleRows(const ProgramEntry& entry, const Channel& channel, int dayIndex, int count,
                                const QString& title) {
    append(entry, channel, dayIndex, true, &title);
    // Every matching rule gets its row; the rows of one entry differ only in their ids, so the
    // others share the first one's texts instead of building them again.
    for (int i = 1; i < count; ++i) {
        auto row = std::make_unique<BookedProgram>(*m_rows.back());
        row->id = m_nextId++;
        m_rows.push_back(std::move(row));
        if (m_view)
            m_view->appendRow(*m_rows.back());
    }
}

void BookedList::rulePass(const RuleList& rules, std::int64_t now, std::vector<UserCandidate>* rows) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    BookingRuleIndex index(rules);
    m_catalog.forEachChannel([&](const Channel& channel) {
        for (int day = 0; day < daysPerWeek; ++day) {
            for (const DayRow& entryPtr : channel.days[static_cast<std::size_t>(day)]) {
                if (!entryPtr)
                    continue;
                ProgramEntry& entry = *entryPtr;
                const bool future = entry.start > now;
                int matches = 0;
                BookingRuleIndex::TitleRules found;
                if (future && index.hasActiveRules()) {
                    found = index.rulesForTitle(entry.title);
                    for (const BookingRule* rule : found.rules) {
                        if (!ruleWindowAndChannelAdmit(*rule, entry, channel.displayName))
                            continue;
                        ++matches;
                        if (!rows)
                            break;
                    }
                }
                if (rows && matches > 0)
                    appendRuleRows(entry, channel, day, matches, *found.title);
                if (matches > 0) {
                    entry.booked = 1;
                    entry.bookedByRule = 1;
                } else if (entry.bookedByRule == 1) {
                    entry.booked = 0;
                    entry.bookedByRule = 0;
                }
                // The user pass reads only flags this step has just settled: it is done in the same
                // walk and its rows are appended after every rule row.
                if (rows && future && entry.isBookedByUser())
                    rows->push_back({&entry, &channel, day});
            }
        }
    });
}

void BookedList::userPass(std::int64_t now) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    m_catalog.forEachChannel([&](const Channel& channel) {
        for (int day = 0; day < daysPerWeek; ++day)
            for (const DayRow& entry : channel.days[static_cast<std::size_t>(day)])
                if (entry && entry->start > now && entry->isBookedByUser())
                    append(*entry, channel, day, false);
    });
}

void BookedList::applyRuleMarks(const RuleList& rules) {
    rulePass(rules, m_clock.nowSecs(), nullptr);
}

void BookedList::rebuildBookedList(const RuleList& rules) {
    if (m_view) {
        m_view->setRedraw(false);
        m_view->resetRows();
    }
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        m_rows.clear();
    }
    int rows = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        const std::int64_t now = m_clock.nowSecs();
        std::vector<UserCandidate> userRows;
        rulePass(rules, now, &userRows);
        for (const UserCandidate& candidate : userRows)
            append(*candidate.entry, *candidate.channel, candidate.day, false);
        if (m_view)
            m_view->rowsAdded();
        rows = static_cast<int>(m_rows.size());
    }
    if (m_view) {
        m_view->setRedraw(true);
        m_view->setCountText(countText(rows));
    }
}

void BookedList::refreshUserRows() {
    if (m_view)
        m_view->setRedraw(false);
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        const auto firstUser =
            std::find_if(m_rows.begin(), m_rows.end(), [](const auto& row) { return row->bookedByRule == 0; });
        if (firstUser != m_rows.end()) {
            const int index = static_cast<int>(firstUser - m_rows.begin());
            const int removed = static_cast<int>(m_rows.end() - firstUser);
            if (m_view)
                m_view->removeRows(index, removed);
            m_rows.erase(firstUser, m_rows.end());
        }
        userPass(m_clock.nowSecs());
        if (m_view)
            m_view->rowsAdded();
    }
    if (m_view)
        m_view->setRedraw(true);
}

void BookedList::purgePastRows() {
    const std::int64_t now = m_clock.nowSecs();
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    int kept = 0;
    BookedRows rows;
    rows.reserve(m_rows.size());
    for (auto& row : m_rows) {
        if (row->start < now) {
            // Items before this one that stay have already moved up: the view index is `kept`.
            if (m_view)
                m_view->removeRowAt(kept);
        } else {
            rows.push_back(std::move(row));
            ++kept;
        }
    }
    m_rows.swap(rows);
}

void BookedList::clearBookedList() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // The view lets go of its rows first, so it never shows a deleted one.
    if (m_view)
        m_view->resetRows();
    m_rows.clear();
}

int BookedList::count() const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return static_cast<int>(m_rows.size());
}

std::vector<BookedProgram> BookedList::snapshot() const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    std::vector<BookedProgram> copy;
    copy.reserve(m_rows.size());
    for (const auto& row : m_rows)
        copy.push_back(*row);
    return copy;
}

} // namespace qarlin
