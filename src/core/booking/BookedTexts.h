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

#include <cstring>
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
    QStringView add(QStringView text) {
        if (text.isEmpty())
            return {};
        char16_t* room = take(text.size());
        copy(room, text);
        return {room, text.size()};
    }
    // A copy of `first`, `separator` and `second` in a row.
    QStringView add(QStringView first, QChar separator, QStringView second) {
        const qsizetype size = first.size() + 1 + second.size();
        char16_t* room = take(size);
        copy(room, first);
        room[first.size()] = separator.unicode();
        copy(room + first.size() + 1, second);
        return {room, size};
    }

    // Forgets every text; views of them dangle from here on. The blocks are kept for reuse.
    void clear();

private:
    static void copy(char16_t* to, QStringView text) {
        const char16_t* from = text.utf16();
        qsizetype size = text.size();
        // Most texts are a few characters (a day name, a time): four at a time by fixed-size
        // copies rather than a call. An empty view may have no characters at all.
        for (; size >= 4; size -= 4, from += 4, to += 4)
            std::memcpy(to, from, 4 * sizeof(char16_t));
        for (; size > 0; --size)
            *to++ = *from++;
    }
    // Room for `size` characters that stays put.
    char16_t* take(qsizetype size) {
        if (m_room < size) [[unlikely]]
            nextBlock(size);
        char16_t* room = m_free;
        m_free += size;
        m_room -= size;
        return room;
    }
    // Moves on to a block with room for `size` characters.
    void nextBlock(qsizetype size);

    struct Block {
        std::unique_ptr<char16_t[]> chars;
        qsizetype size = 0;
    };
    std::vector<Block> m_blocks;
    std::size_t m_current = 0; // the block being filled, when m_free is set; blocks after it are spare
    char16_t* m_free = nullptr;
    qsizetype m_room = 0; // characters left at m_free
};

} // namespace qarlin
