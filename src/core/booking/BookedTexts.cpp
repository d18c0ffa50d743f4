#include "core/booking/BookedTexts.h"

#include <algorithm>
#include <cstring>

namespace qarlin {

namespace {
// 32 KiB: below the size at which the allocator maps pages of its own for a block.
constexpr qsizetype blockChars = 16 * 1024;
} // namespace

char16_t* BookedTexts::take(qsizetype size) {
    if (!m_blocks.empty() && m_blocks[m_current].size - m_used >= size) {
        char16_t* room = m_blocks[m_current].chars.get() + m_used;
        m_used += size;
        return room;
    }
    // The next spare block that is big enough, else a new one, moved up to follow the current one.
    const std::size_t next = m_blocks.empty() ? 0 : m_current + 1;
    std::size_t found = next;
    while (found < m_blocks.size() && m_blocks[found].size < size)
        ++found;
    if (found == m_blocks.size()) {
        const qsizetype blockSize = std::max(size, blockChars);
        m_blocks.push_back(
            {std::make_unique_for_overwrite<char16_t[]>(static_cast<std::size_t>(blockSize)), blockSize});
    }
    if (found != next)
        std::swap(m_blocks[found], m_blocks[next]);
    m_current = next;
    m_used = size;
    return m_blocks[m_current].chars.get();
}

QStringView BookedTexts::add(QStringView text) {
    if (text.isEmpty())
        return {};
    char16_t* room = take(text.size());
    std::memcpy(room, text.utf16(), static_cast<std::size_t>(text.size()) * sizeof(char16_t));
    return {room, text.size()};
}

QStringView BookedTexts::add(QStringView first, QChar separator, QStringView second) {
    const qsizetype size = first.size() + 1 + second.size();
    char16_t* room = take(size);
    std::memcpy(room, first.utf16(), static_cast<std::size_t>(first.size()) * sizeof(char16_t));
    room[first.size()] = separator.unicode();
    std::memcpy(room + first.size() + 1, second.utf16(), static_cast<std::size_t>(second.size()) * sizeof(char16_t));
    return {room, size};
}

void BookedTexts::clear() {
    m_current = 0;
    m_used = 0;
}

} // namespace qarlin
