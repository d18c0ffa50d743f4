#include "core/booking/BookedTexts.h"

#include <algorithm>

namespace qarlin {

namespace {
// 32 KiB: below the size at which the allocator maps pages of its own for a block.
constexpr qsizetype blockChars = 16 * 1024;
} // namespace

void BookedTexts::nextBlock(qsizetype size) {
    // The next spare block that is big enough, else a new one, moved up to follow the current one.
    const std::size_t next = m_free == nullptr ? 0 : m_current + 1;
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
    m_free = m_blocks[m_current].chars.get();
    m_room = m_blocks[m_current].size;
}

void BookedTexts::clear() {
    m_current = 0;
    m_free = nullptr;
    m_room = 0;
}

} // namespace qarlin
