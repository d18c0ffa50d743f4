/*
 * Keeps row addresses apart from the owners that keep the rows alive. A list starts as a view into
 * its owner's block and switches to its own address array at the first push_back. Owners are
 * stored as runs, so neighbouring rows of one owner share an entry.
 */
#include "core/schedule/DayList.h"

#include <algorithm>

namespace qarlin {

DayRow::operator EntryPtr() const {
    if (m_row == nullptr)
        return nullptr;
    return EntryPtr(m_list->ownerOf(m_index), m_row); // shares the owner's count
}

DayList::DayList(const DayList& other)
    : m_owner(other.m_owner), m_moreOwners(other.m_moreOwners), m_data(other.m_data), m_size(other.m_size),
      m_own(other.m_own) {
    // The copied pointer still refers to the other list's array; a view needs no change, as both
    // lists share the block.
    if (!m_own.empty())
        m_data = m_own.data();
}

DayList::DayList(DayList&& other) noexcept
    : m_owner(std::move(other.m_owner)), m_moreOwners(std::move(other.m_moreOwners)), m_data(other.m_data),
      m_size(other.m_size), m_own(std::move(other.m_own)) {
    other.clear(); // a moved vector keeps its array, so m_data stays valid here
}

DayList& DayList::operator=(const DayList& other) {
    // Copying into a temporary first leaves this list intact if an allocation throws.
    if (this != &other)
        *this = DayList(other);
    return *this;
}

DayList& DayList::operator=(DayList&& other) noexcept {
    if (this != &other) {
        m_owner = std::move(other.m_owner);
        m_moreOwners = std::move(other.m_moreOwners);
        m_data = other.m_data;
        m_size = other.m_size;
        m_own = std::move(other.m_own);
        other.clear();
    }
    return *this;
}

void DayList::clear() noexcept {
    m_owner.reset();
    m_moreOwners.clear();
    m_data = nullptr;
    m_size = 0;
    m_own.clear();
}

void DayList::ownAddresses() {
    // The owner is kept, since the rows themselves still live in its block.
    if (m_own.empty() && m_size > 0)
        m_own.assign(m_data, m_data + m_size);
}

bool DayList::sharesOwner(const std::shared_ptr<const void>& owner) const {
    const std::shared_ptr<const void>& last = m_moreOwners.empty() ? m_owner : m_moreOwners.back().owner;
    // Compares ownership, not addresses, so pointers to different rows of one block match.
    return !last.owner_before(owner) && !owner.owner_before(last);
}

void DayList::push_back(const EntryPtr& row) {
    ownAddresses();
    std::shared_ptr<const void> owner = row;
    if (m_size == 0 && m_moreOwners.empty())
        m_owner = std::move(owner);
    else if (!sharesOwner(owner))
        m_moreOwners.push_back({m_size, std::move(owner)});
    m_own.push_back(row.get());
    // Growing may have moved the array.
    m_data = m_own.data();
    ++m_size;
}

// With three rows of A, then two of B and one of A, the runs start at 3 and 5: index 2 gives
// m_owner, and index 4 the run at 3.
const std::shared_ptr<const void>& DayList::ownerOf(std::size_t index) const {
    if (m_moreOwners.empty() || index < m_moreOwners.front().firstRow)
        return m_owner;
    // Few runs: rows pushed from several owners one at a time.
    auto run = std::upper_bound(m_moreOwners.begin(), m_moreOwners.end(), index,
                                [](std::size_t row, const OwnerRun& r) { return row < r.firstRow; });
    return std::prev(run)->owner;
}

} // namespace qarlin
