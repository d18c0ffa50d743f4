#pragma once

#include "core/schedule/ProgramEntry.h"

#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

namespace qarlin {

class DayList;

// A row as a day list hands it out: the row's address and where it stands. It reads and marks the
// row like a pointer does; turning it into an EntryPtr shares the row's owner, so that copy may
// outlive the list. A DayRow itself is for the moment: it is only good while its list is unchanged.
class DayRow {
public:
    ProgramEntry* get() const noexcept { return m_row; }
    ProgramEntry* operator->() const noexcept { return m_row; }
    ProgramEntry& operator*() const noexcept { return *m_row; }
    explicit operator bool() const noexcept { return m_row != nullptr; }
    operator EntryPtr() const;
    EntryPtr share() const { return *this; }

    friend bool operator==(const DayRow& a, const DayRow& b) noexcept { return a.m_row == b.m_row; }
    friend bool operator==(const DayRow& a, const EntryPtr& b) noexcept { return a.m_row == b.get(); }
    friend bool operator==(const DayRow& a, std::nullptr_t) noexcept { return a.m_row == nullptr; }

private:
    friend class DayList;
    DayRow(const DayList& list, std::size_t index) noexcept;

    const DayList* m_list;
    std::size_t m_index;
    ProgramEntry* m_row;
};

// The rows of one weekday of one channel, in file order. The rows of a loaded file live in one
// shared block, which also holds each day's row addresses: such a list is the block's owner once
// and a view of its addresses, so making, copying and freeing it costs one reference count and no
// allocation. Rows pushed one at a time (tests, rows made alone) go to a list-owned array.
class DayList {
public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = DayRow;
        using difference_type = std::ptrdiff_t;
        using reference = DayRow;
        using pointer = void;

        const_iterator() = default;
        DayRow operator*() const noexcept { return DayRow(*m_list, m_index); }
        DayRow operator[](difference_type n) const noexcept {
            return DayRow(*m_list, static_cast<std::size_t>(static_cast<difference_type>(m_index) + n));
        }
        const_iterator& operator++() noexcept { return ++m_index, *this; }
        const_iterator operator++(int) noexcept { return {m_list, m_index++}; }
        const_iterator& operator--() noexcept { return --m_index, *this; }
        const_iterator operator--(int) noexcept { return {m_list, m_index--}; }
        const_iterator& operator+=(difference_type n) noexcept {
            m_index = static_cast<std::size_t>(static_cast<difference_type>(m_index) + n);
            return *this;
        }
        const_iterator& operator-=(difference_type n) noexcept { return *this += -n; }
        friend const_iterator operator+(const_iterator it, difference_type n) noexcept { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) noexcept { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) noexcept { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) noexcept {
            return static_cast<difference_type>(a.m_index) - static_cast<difference_type>(b.m_index);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) noexcept {
            return a.m_index == b.m_index;
        }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) noexcept {
            return a.m_index <=> b.m_index;
        }

    private:
        friend class DayList;
        const_iterator(const DayList* list, std::size_t index) noexcept : m_list(list), m_index(index) {}

        const DayList* m_list = nullptr;
        std::size_t m_index = 0;
    };
    using iterator = const_iterator;
    using value_type = DayRow;
    using size_type = std::size_t;

    DayList() = default;
    // The `count` rows whose addresses stand at `rows`, all in `owner`'s block (which holds the
    // addresses too).
    DayList(std::shared_ptr<const void> owner, ProgramEntry* const* rows, std::size_t count) noexcept
        : m_owner(std::move(owner)), m_data(rows), m_size(count) {}
    DayList(const DayList& other);
    DayList(DayList&& other) noexcept;
    DayList& operator=(const DayList& other);
    DayList& operator=(DayList&& other) noexcept;
    ~DayList() = default;

    std::size_t size() const noexcept { return m_size; }
    bool empty() const noexcept { return m_size == 0; }
    DayRow operator[](std::size_t index) const noexcept { return DayRow(*this, index); }
    DayRow front() const noexcept { return (*this)[0]; }
    DayRow back() const noexcept { return (*this)[m_size - 1]; }
    const_iterator begin() const noexcept { return {this, 0}; }
    const_iterator end() const noexcept { return {this, m_size}; }

    void clear() noexcept;
    // Appends a row that keeps its own owner (a row made alone, or one from another list).
    void push_back(const EntryPtr& row);

private:
    friend class DayRow;
    // The rows from `firstRow` on, up to the next run's first, belong to `owner`; rows before the
    // first run belong to m_owner.
    struct OwnerRun {
        std::size_t firstRow = 0;
        std::shared_ptr<const void> owner;
    };
    const std::shared_ptr<const void>& ownerOf(std::size_t index) const;
    bool sharesOwner(const std::shared_ptr<const void>& owner) const;
    // Moves the addresses from the block into m_own, so that the list can grow.
    void ownAddresses();

    std::shared_ptr<const void> m_owner;
    std::vector<OwnerRun> m_moreOwners;
    // The row addresses: in the owner's block, or m_own's when that is not empty.
    ProgramEntry* const* m_data = nullptr;
    std::size_t m_size = 0;
    std::vector<ProgramEntry*> m_own;
};

inline DayRow::DayRow(const DayList& list, std::size_t index) noexcept
    : m_list(&list), m_index(index), m_row(list.m_data[index]) {}

} // namespace qarlin
