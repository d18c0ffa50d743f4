#include "core/booking/BookedList.h"

#include "core/booking/BookingRuleIndex.h"
#include "core/schedule/OnAir.h"

#include <algorithm>
#include <optional>

namespace qarlin {

namespace {

// A channel's label copied into a store on its first row of a pass, and shared by the rest.
class ChannelLabel final {
public:
    explicit ChannelLabel(const Channel& channel) : m_channel(channel) {}
    QStringView in(BookedTexts& texts) {
        if (!m_copied) {
            m_label = texts.add(m_channel.displayName);
            m_copied = true;
        }
        return m_label;
    }

private:
    const Channel& m_channel;
    QStringView m_label;
    bool m_copied = false;
};

// When a channel's booked programmes leave the air; the channel's rows are sorted on its first
// booked row of a pass, so channels without bookings cost nothing.
class ChannelEnds final {
public:
    explicit ChannelEnds(const Channel& channel) : m_channel(channel) {}
    // The end of the row at `index` of day `dayIndex`; 0 when not known.
    std::int64_t endOf(int dayIndex, std::size_t index) {
        if (!m_airtimes)
            m_airtimes.emplace(m_channel);
        return m_airtimes->endOfRow(dayIndex, index).value_or(0);
    }

private:
    const Channel& m_channel;
    std::optional<ChannelAirtimes> m_airtimes;
};

} // namespace

BookedList::BookedList(ChannelCatalog& catalog, const Clock& clock) : m_catalog(catalog), m_clock(clock) {}

QString BookedList::countText(int count) {
    return u"(共" + QString::number(count) + u"个节目)";
}

inline const BookedProgram& BookedList::makeRow(BookedRowStore& store, const ProgramEntry& entry, int dayIndex,
                                                bool byRule, QStringView title, QStringView channelLabel,
                                                std::int64_t until) {
    return store.makeRow(
        {{EntryText(store.texts().add(bookedDayNameView(dayIndex), u' ', entry.timeText)), EntryText(title),
          EntryText(channelLabel), byRule ? 1 : entry.booked, byRule ? 1 : 0, entry.start},
         m_nextId++,
         until});
}

void BookedList::rulePass(const RuleList& rules, std::int64_t now, std::vector<const BookedProgram*>* userRows) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // Without rows to make, the titles only need to last the pass.
    BookedTexts passTitles;
    BookingRuleIndex index(rules, userRows ? m_ruleRows.texts() : passTitles);
    m_catalog.forEachChannel([&](const Channel& channel) {
        ChannelLabel ruleLabel(channel);
        ChannelLabel userLabel(channel);
        ChannelEnds ends(channel);
        for (int day = 0; day < daysPerWeek; ++day) {
            const DayList& rows = channel.days[static_cast<std::size_t>(day)];
            for (std::size_t at = 0; at < rows.size(); ++at) {
                const DayRow entry = rows[at];
                if (!entry)
                    continue;
                const bool future = entry->start > now;
                int matches = 0;
                BookingRuleIndex::TitleRules found;
                if (future && index.hasActiveRules()) {
                    found = index.rulesForTitle(entry->title);
                    for (const BookingRule* rule : found.rules) {
                        if (!ruleWindowAndChannelAdmit(*rule, *entry, channel))
                            continue;
                        ++matches;
                        if (!userRows)
                            break;
                    }
                }
                if (userRows && matches > 0) {
                    // Every matching rule gets its row; the rows of one entry differ only in their
                    // ids, so the others share the first one's texts.
                    const BookedProgram& first = makeRow(m_ruleRows, *entry, day, true, found.title,
                                                         ruleLabel.in(m_ruleRows.texts()), ends.endOf(day, at));
                    append(first);
                    BookedProgram next = first;
                    for (int i = 1; i < matches; ++i) {
                        next.id = m_nextId++;
                        append(m_ruleRows.makeRow(next));
                    }
                }
                if (matches > 0) {
                    // Written only when they change: a rebuild after a rebuild leaves the listing
                    // untouched.
                    if (entry->booked != 1 || entry->bookedByRule != 1) {
                        entry->booked = 1;
                        entry->bookedByRule = 1;
                    }
                } else if (entry->bookedByRule == 1) {
                    entry->booked = 0;
                    entry->bookedByRule = 0;
                } else if (userRows && future && entry->isBookedByUser()) {
                    // The user pass reads only flags this step has settled (a rule booking is never
                    // a user row): it is done in the same walk and its rows are appended after
                    // every rule row.
                    BookedTexts& texts = m_userRows.texts();
                    userRows->push_back(&makeRow(m_userRows, *entry, day, false, texts.add(entry->title),
                                                 userLabel.in(texts), ends.endOf(day, at)));
                }
            }
        }
    });
}

void BookedList::userPass(std::int64_t now) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    BookedTexts& texts = m_userRows.texts();
    m_catalog.forEachChannel([&](const Channel& channel) {
        ChannelLabel label(channel);
        ChannelEnds ends(channel);
        for (int day = 0; day < daysPerWeek; ++day) {
            const DayList& rows = channel.days[static_cast<std::size_t>(day)];
            for (std::size_t at = 0; at < rows.size(); ++at) {
                const DayRow entry = rows[at];
                if (entry && entry->start > now && entry->isBookedByUser())
                    append(makeRow(m_userRows, *entry, day, false, texts.add(entry->title), label.in(texts),
                                   ends.endOf(day, at)));
            }
        }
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
        m_ruleRows.clear();
        m_userRows.clear();
    }
    int rows = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(m_lock);
        const std::int64_t now = m_clock.nowSecs();
        std::vector<const BookedProgram*> userRows;
        rulePass(rules, now, &userRows);
        for (const BookedProgram* row : userRows)
            append(*row);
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
            std::find_if(m_rows.begin(), m_rows.end(), [](const BookedProgram* row) { return row->bookedByRule == 0; });
        if (firstUser != m_rows.end()) {
            const int index = static_cast<int>(firstUser - m_rows.begin());
            const int removed = static_cast<int>(m_rows.end() - firstUser);
            if (m_view)
                m_view->removeRows(index, removed);
            m_rows.erase(firstUser, m_rows.end());
        }
        // Every user row has left the list (they all follow the rule rows), so their store starts
        // afresh.
        m_userRows.clear();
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
    // The rows that stay keep their addresses; a removed row's place is reused only after the
    // next rebuild (or, for a user row, the next refresh).
    std::size_t kept = 0;
    for (const BookedProgram* row : m_rows) {
        if (row->start < now) {
            // Items before this one that stay have already moved up: the view index is `kept`.
            if (m_view)
                m_view->removeRowAt(static_cast<int>(kept));
        } else {
            m_rows[kept++] = row;
        }
    }
    m_rows.resize(kept);
}

void BookedList::clearBookedList() {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    // The view lets go of its rows first, so it never shows a deleted one.
    if (m_view)
        m_view->resetRows();
    m_rows.clear();
    m_ruleRows.clear();
    m_userRows.clear();
}

int BookedList::count() const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return static_cast<int>(m_rows.size());
}

BookedSnapshot BookedList::snapshot() const {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    BookedSnapshot copy;
    copy.m_rows.reserve(m_rows.size());
    BookedTexts& texts = *copy.m_texts;
    // Rows in a row often share texts (the rule rows of one entry share all three): a text the
    // row before viewed is copied once.
    BookedProgram before;
    BookedProgram copied;
    const auto copyText = [&](EntryText text, EntryText previous, EntryText previousCopy) {
        return text.data() == previous.data() && text.size() == previous.size() ? previousCopy
                                                                                : EntryText(texts.add(text));
    };
    for (const BookedProgram* row : m_rows) {
        BookedProgram next = *row;
        next.timeText = copyText(row->timeText, before.timeText, copied.timeText);
        next.title = copyText(row->title, before.title, copied.title);
        next.channelLabel = copyText(row->channelLabel, before.channelLabel, copied.channelLabel);
        before = *row;
        copied = next;
        copy.m_rows.push_back(next);
    }
    return copy;
}

} // namespace qarlin
