#pragma once

// BookedTexts: the characters of booked-list rows' texts, owned by the list; rows view them.
// Copying a text in costs a copy of its characters into a block, not an allocation of its own,
// and a row made from a listing entry never points into the listing.
//
//   BookedTexts texts;
//   const QStringView title = texts.add(entry.title);          // stays put until clear()
//   const QStringView time = texts.add(dayName, u' ', entry.timeText);
//
// Not synchronised: one thread adds; others may read texts already added.

#include <QHashFunctions>
#include <QStringView>

#include <memory>
#include <vector>

namespace qarlin {

// Hash and equality for maps keyed by text that are looked up by view.
struct TitleViewHash {
    using is_transparent = void;
    std::size_t operator()(QStringView text) const noexcept { return qHash(text); }
};
struct TitleViewEqual {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const noexcept { return a == b; }
};

class BookedTexts final {
public:
    BookedTexts() = default;
    BookedTexts(const BookedTexts&) = delete;
    BookedTexts& operator=(const BookedTexts&) = delete;

    // A copy of `text` that stays where it is until clear() or the end of the store.
    QStringView add(QStringView text);
    // A copy of `first`, `separator` and `second` in a row.
    QStringView add(QStringView first, QChar separator, QStringView second);

    // Forgets every text; views of them dangle from here on. The blocks are kept for reuse.
    void clear();

private:
    // Room for `size` characters that stays put.
    char16_t* take(qsizetype size);

    struct Block {
        std::unique_ptr<char16_t[]> chars;
        qsizetype size = 0;
    };
    std::vector<Block> m_blocks;
    std::size_t m_current = 0; // the block being filled; blocks after it are spare
    qsizetype m_used = 0;      // characters used in the current block
};

} // namespace qarlin
