#include "core/booking/BookedRowStore.h"

#include "core/schedule/ProgramEntry.h"

#include <algorithm>
#include <type_traits>

namespace qarlin {

namespace {
// 1 024 rows of 72 bytes: below the size at which the allocator maps pages of its own for a block.
constexpr std::size_t blockRows = 1024;
constexpr int minutesPerDay = 24 * 60;

// The minute of the day of exactly "HH:MM" (00:00 to 23:59), else -1.
int minuteOfDay(QStringView time) {
    if (time.size() != 5 || time[2] != u':')
        return -1;
    const auto digit = [&](qsizetype at) {
        const char16_t c = time[at].unicode();
        return c >= u'0' && c <= u'9' ? c - u'0' : -100;
    };
    const int hours = digit(0) * 10 + digit(1);
    const int minutes = digit(3) * 10 + digit(4);
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59)
        return -1;
    return hours * 60 + minutes;
}
} // namespace

// Rows are forgotten without being destroyed, and made by assignment.
static_assert(std::is_trivially_destructible_v<BookedProgram>);
static_assert(std::is_trivially_copy_assignable_v<BookedProgram>);

BookedRowStore::BookedRowStore() : m_texts(std::make_shared<BookedTexts>()) {}

void BookedRowStore::nextBlock() {
    if (m_next != nullptr)
        ++m_current;
    if (m_current == m_blocks.size())
        m_blocks.push_back(std::make_unique<BookedProgram[]>(blockRows));
    m_next = m_blocks[m_current].get();
    m_end = m_next + blockRows;
}

QStringView BookedRowStore::dayTimeText(int dayIndex, QStringView time) {
    const QStringView day = bookedDayNameView(dayIndex);
    const int minute = minuteOfDay(time);
    if (minute < 0 || day.isEmpty())
        return m_texts->add(day, u' ', time);
    if (m_dayTimes.empty())
        m_dayTimes.assign(static_cast<std::size_t>(daysPerWeek * minutesPerDay), nullptr);
    const char16_t*& known = m_dayTimes[static_cast<std::size_t>(dayIndex * minutesPerDay + minute)];
    if (known == nullptr)
        known = m_texts->add(day, u' ', time).utf16();
    return {known, day.size() + 1 + time.size()};
}

void BookedRowStore::clear() {
    std::fill(m_dayTimes.begin(), m_dayTimes.end(), nullptr);
    m_current = 0;
    m_next = nullptr;
    m_end = nullptr;
    // Only the list and snapshots taken under its lock share the texts, so a count of one here
    // (under that lock) means no snapshot can still read them.
    if (m_texts.use_count() == 1)
        m_texts->clear();
    else
        m_texts = std::make_shared<BookedTexts>();
}

} // namespace qarlin
