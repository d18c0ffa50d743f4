#pragma once

// BookedRowStore: booked-list rows at addresses that stay put, made in blocks of many rows, and
// the texts they view. Rows and texts are forgotten together by clear(); a snapshot that shares
// the texts keeps them (clear() then starts a new text store instead of reusing this one).
//
//   BookedProgram& row = store.makeRow();
//   row.title = EntryText(store.texts().add(entry.title));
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

    // A new row with default fields; it stays where it is until clear().
    BookedProgram& makeRow();
    BookedTexts& texts() { return *m_texts; }
    // The texts, for a snapshot that must keep the characters its rows view.
    std::shared_ptr<const BookedTexts> sharedTexts() const { return m_texts; }

    // Forgets every row and text; rows and views of them dangle from here on.
    void clear();

private:
    std::vector<std::vector<BookedProgram>> m_blocks; // each reserved once, never grown
    std::size_t m_current = 0;                        // the block being filled; later ones are empty
    std::shared_ptr<BookedTexts> m_texts;
};

} // namespace qarlin
