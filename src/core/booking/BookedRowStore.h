#pragma once

// BookedRowStore: booked-list rows at addresses that stay put, made in blocks of many rows, and
// the texts they view; a row's day-and-time text ("周一 19:00") is shared by every row of that day
// and time. Rows and texts are forgotten together by clear(); a snapshot that shares
// the texts keeps them (clear() then starts a new text store instead of reusing this one).
//
//   BookedProgram& row = store.makeRow({.title = EntryText(store.texts().add(entry.title))});
//
// Used by one thread at a time (the booked list's, under its lock).

#include "core/booking/BookedProgram.h"
#include "core/booking/BookedTexts.h"

#include <memory>
#include <vector>

namespace qarlin {

class BookedRowStore final {
public:
    BookedRowStore();
    BookedRowStore(const BookedRowStore&) = delete;
    BookedRowStore& operator=(const BookedRowStore&) = delete;

    // A new row, a copy of `value`; it stays where it is until clear().
    BookedProgram& makeRow(const BookedProgram& value) {
        if (m_next == m_end) [[unlikely]]
            nextBlock();
        *m_next = value;
        return *m_next++;
    }
    BookedTexts& texts() { return *m_texts; }
    // The store's copy of bookedDayName(dayIndex) + ' ' + time.
    QStringView dayTimeText(int dayIndex, QStringView time);
    // The texts, for a snapshot that must keep the characters its rows view.
    std::shared_ptr<const BookedTexts> sharedTexts() const { return m_texts; }

    // Forgets every row and text; rows and views of them dangle from here on. The blocks are kept
    // for reuse.
    void clear();

private:
    void nextBlock();

    std::vector<std::unique_ptr<BookedProgram[]>> m_blocks;
    std::size_t m_current = 0; // the block being filled, when m_next is set
    BookedProgram* m_next = nullptr;
    BookedProgram* m_end = nullptr;
    std::shared_ptr<BookedTexts> m_texts;
    // The day-and-time texts made so far for "HH:MM" times, by day and minute of the day (null
    // for none yet); made on first use.
    std::vector<const char16_t*> m_dayTimes;
};

} // namespace qarlin
