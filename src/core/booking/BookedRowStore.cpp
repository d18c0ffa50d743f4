#include "core/booking/BookedRowStore.h"

#include <type_traits>

namespace qarlin {

namespace {
// 1 024 rows of 72 bytes: below the size at which the allocator maps pages of its own for a block.
constexpr std::size_t blockRows = 1024;
} // namespace

// Forgetting a block of rows is then one step, however many rows it holds.
static_assert(std::is_trivially_destructible_v<BookedProgram>);

BookedRowStore::BookedRowStore() : m_texts(std::make_shared<BookedTexts>()) {}

BookedProgram& BookedRowStore::makeRow() {
    if (m_blocks.empty() || m_blocks[m_current].size() == blockRows) {
        if (!m_blocks.empty())
            ++m_current;
        if (m_current == m_blocks.size()) {
            m_blocks.emplace_back();
            m_blocks.back().reserve(blockRows);
        }
    }
    // Within the block's reserved size, so no row already made moves.
    return m_blocks[m_current].emplace_back();
}

void BookedRowStore::clear() {
    for (std::vector<BookedProgram>& block : m_blocks)
        block.clear();
    m_current = 0;
    // Only the list and snapshots taken under its lock share the texts, so a count of one here
    // (under that lock) means no snapshot can still read them.
    if (m_texts.use_count() == 1)
        m_texts->clear();
    else
        m_texts = std::make_shared<BookedTexts>();
}

} // namespace qarlin
