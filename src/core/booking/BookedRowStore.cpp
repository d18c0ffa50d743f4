#include "core/booking/BookedRowStore.h"

#include <type_traits>

namespace qarlin {

namespace {
// 1 024 rows of 72 bytes: below the size at which the allocator maps pages of its own for a block.
constexpr std::size_t blockRows = 1024;
} // namespace

// Rows are forgotten without being destroyed, and made by assignment.
static_assert(std::is_trivially_destructible_v<BookedProgram>);
static_assert(std::is_trivially_copy_assignable_v<BookedProgram>);

void BookedRowStore::nextBlock() {
    if (m_next != nullptr)
        ++m_current;
    if (m_current == m_blocks.size())
        m_blocks.push_back(std::make_unique<BookedProgram[]>(blockRows));
    m_next = m_blocks[m_current].get();
    m_end = m_next + blockRows;
}

void BookedRowStore::clear() {
    m_current = 0;
    m_next = nullptr;
    m_end = nullptr;
    m_texts.clear();
}

} // namespace qarlin
