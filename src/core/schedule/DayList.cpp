#include "core/schedule/DayList.h"

#include <algorithm>

namespace qarlin {

DayRow::operator EntryPtr() const {
    if (m_row == nullptr)
        return nullptr;
    return EntryPtr(m_list->ownerOf(m_index), m_row); // shares the owner's count
}

void DayList::clear() noexcept {
    m_rows.clear();
    m_owners.clear();
}

void DayList::push_back(const EntryPtr& row) {
    std::shared_ptr<const void> owner = row;
    const bool sameOwner = !m_owners.empty() && !m_owners.back().owner.owner_before(owner) &&
                           !owner.owner_before(m_owners.back().owner);
    if (!sameOwner)
        m_owners.push_back({m_rows.size(), std::move(owner)});
    m_rows.push_back(row.get());
}

const std::shared_ptr<const void>& DayList::ownerOf(std::size_t index) const {
    // Few runs: usually one, the block of the file the rows were read from.
    auto run = std::upper_bound(m_owners.begin(), m_owners.end(), index,
                                [](std::size_t row, const OwnerRun& r) { return row < r.firstRow; });
    return std::prev(run)->owner;
}

} // namespace qarlin
