#pragma once

// BookedRowStore: booked-list rows at addresses that stay put, made in blocks of many rows, and
// the texts they view. Rows and texts are forgotten together by clear().
//
//   BookedProgram& row = store.makeRow({{.title = EntryText(store.texts().add(entry.title))}});
//
// Used by one thread at a time (the booked list's, under its lock).

#include "core/booking/BookedProgram.h"
#include "core/booking/BookedTexts.h"

#include <memory>
#include <vector>

namespace qarlin {

class BookedRowStore final {
public:
    BookedRowStore() = default;
    BookedRowStore(const BookedRowStore&) = delete;
    BookedRowStore& operator=(const BookedRowStore&) = delete;

    // A new row, a copy of `value`; it stays where it is until clear().
    BookedProgram& makeRow(const BookedProgram& value) {
        if (m_next == m_end) [[unlikely]]
            nextBlock();
        *m_next = value;
        return *m_next++;
    }
    BookedTexts& texts() { return m_texts; }

    // Forgets every row and text; rows and views of them dangle from here on. The blocks are kept
    // for reuse.
    void clear();

private:
    void nextBlock();

    std::vector<std::unique_ptr<BookedProgram[]>> m_blocks;
    std::size_t m_current = 0; // the block being filled, when m_next is set
    BookedProgram* m_next = nullptr;
    BookedProgram* m_end = nullptr;
    BookedTexts m_texts;
};

} // namespace qarlin
