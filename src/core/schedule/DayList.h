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
// shared block: the list holds each block it draws from once and the rows by address, so making,
// copying and freeing a list costs one reference count per block rather than one per row.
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
    // An empty list whose rows will come from `owner`'s block (see appendOwned).
    explicit DayList(std::shared_ptr<const void> owner) { m_owners.push_back({0, std::move(owner)}); }

    std::size_t size() const noexcept { return m_rows.size(); }
    bool empty() const noexcept { return m_rows.empty(); }
    DayRow operator[](std::size_t index) const noexcept { return DayRow(*this, index); }
    DayRow front() const noexcept { return (*this)[0]; }
    DayRow back() const noexcept { return (*this)[size() - 1]; }
    const_iterator begin() const noexcept { return {this, 0}; }
    const_iterator end() const noexcept { return {this, size()}; }

    void reserve(std::size_t rows) { m_rows.reserve(rows); }
    void clear() noexcept;
    // Appends a row that keeps its own owner (a row made alone, or one from another list).
    void push_back(const EntryPtr& row);
    // Appends a row of the block this list was made for.
    void appendOwned(ProgramEntry* row) { m_rows.push_back(row); }

private:
    friend class DayRow;
    // The rows from `firstRow` on, up to the next run's first, belong to `owner`.
    struct OwnerRun {
        std::size_t firstRow = 0;
        std::shared_ptr<const void> owner;
    };
    const std::shared_ptr<const void>& ownerOf(std::size_t index) const;

    std::vector<ProgramEntry*> m_rows;
    std::vector<OwnerRun> m_owners;
};

inline DayRow::DayRow(const DayList& list, std::size_t index) noexcept
    : m_list(&list), m_index(index), m_row(list.m_rows[index]) {}

} // namespace qarlin
