#include "core/schedule/ListingParser.h"

#include "core/platform/TextScan.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qarlin {

namespace {

// "星期" followed by one of 一二三四五六日 names a weekday, Monday to Sunday.
int weekdayOf(QChar c) {
    constexpr char16_t names[] = u"一二三四五六日";
    for (int day = 0; day < daysPerWeek; ++day)
        if (c == names[day])
            return day;
    return -1;
}

bool isTimedLine(QStringView line) {
    return line.size() > 2 && (line[2] == u':' || line[2] == u';');
}

// Line feeds, eight characters at a time where SSE2 is there: the one scan over the whole text.
class LineFeeds {
public:
    // Where the next line feed at or after `from` stands in [from, end), or `end`.
    static const char16_t* next(const char16_t* from, const char16_t* end) {
#if defined(__SSE2__)
        const __m128i lineFeed = _mm_set1_epi16(u'\n');
        for (; end - from >= 8; from += 8) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
            if (const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(chunk, lineFeed)); mask != 0)
                return from + __builtin_ctz(static_cast<unsigned>(mask)) / 2;
        }
#endif
        while (from < end && *from != u'\n')
            ++from;
        return from;
    }

    static std::size_t count(const char16_t* from, const char16_t* end) {
        std::size_t found = 0;
#if defined(__SSE2__)
        // Each lane counts down by one per line feed (a match compares as -1); lanes are summed
        // before they could overflow.
        const __m128i lineFeed = _mm_set1_epi16(u'\n');
        while (end - from >= 8) {
            __m128i lanes = _mm_setzero_si128();
            for (int round = 0; round < 0x7FFF && end - from >= 8; ++round, from += 8)
                lanes = _mm_add_epi16(
                    lanes, _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)), lineFeed));
            alignas(16) std::int16_t counts[8];
            _mm_store_si128(reinterpret_cast<__m128i*>(counts), lanes);
            for (std::int16_t lane : counts)
                found += static_cast<std::size_t>(-lane);
        }
#endif
        return found + static_cast<std::size_t>(std::count(from, end, u'\n'));
    }
};

// Where a row's separators stand, for splitting it into time and title. Both scanners answer
// the same questions; this one walks the characters, for lines of any length.
class CharacterScan {
public:
    explicit CharacterScan(QStringView line) : m_line(line) {}

    // The first `separator` at or after `from`, or -1.
    qsizetype next(QChar separator, qsizetype from) const {
        for (qsizetype i = from; i < m_line.size(); ++i)
            if (m_line[i] == separator)
                return i;
        return -1;
    }
    // The first character at or after `from` that is no `separator`, or the line's size.
    qsizetype skip(QChar separator, qsizetype from) const {
        while (from < m_line.size() && m_line[from] == separator)
            ++from;
        return from;
    }

private:
    QStringView m_line;
};

// The same answers from bit masks of the line's tabs and spaces, for the short lines that nearly
// all rows are: a few instructions each instead of a walk.
class MaskScan {
public:
    static constexpr qsizetype maxLength = 63;

    // `line` (at most maxLength characters) stands in a text that ends at `textEnd`.
    MaskScan(QStringView line, const char16_t* textEnd) : m_size(line.size()) {
        const char16_t* at = line.utf16();
        const char16_t* const end = at + line.size();
        int shift = 0;
#if defined(__SSE2__)
        const __m128i tab = _mm_set1_epi16(u'\t');
        const __m128i space = _mm_set1_epi16(u' ');
        const __m128i zero = _mm_setzero_si128();
        for (; at < end && textEnd - at >= 8; at += 8, shift += 8) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            m_tabs |= bits(_mm_packs_epi16(_mm_cmpeq_epi16(chunk, tab), zero)) << shift;
            m_spaces |= bits(_mm_packs_epi16(_mm_cmpeq_epi16(chunk, space), zero)) << shift;
        }
#endif
        for (; at < end; ++at, ++shift) {
            m_tabs |= std::uint64_t{*at == u'\t'} << shift;
            m_spaces |= std::uint64_t{*at == u' '} << shift;
        }
        const std::uint64_t inLine = (std::uint64_t{1} << m_size) - 1; // chunks may read beyond it
        m_tabs &= inLine;
        m_spaces &= inLine;
    }

    qsizetype next(QChar separator, qsizetype from) const {
        const std::uint64_t found = maskOf(separator) & (~std::uint64_t{0} << from);
        return found != 0 ? std::countr_zero(found) : -1;
    }
    qsizetype skip(QChar separator, qsizetype from) const {
        const std::uint64_t others = ~maskOf(separator) & (~std::uint64_t{0} << from);
        const qsizetype at = std::countr_zero(others); // 64 when none
        return std::min(at, m_size);
    }

private:
#if defined(__SSE2__)
    static std::uint64_t bits(__m128i packed) {
        return static_cast<std::uint64_t>(_mm_movemask_epi8(packed)) & 0xFF;
    }
#endif
    std::uint64_t maskOf(QChar separator) const {
        return separator == u'\t' ? m_tabs : m_spaces;
    }

    qsizetype m_size;
    std::uint64_t m_tabs = 0;
    std::uint64_t m_spaces = 0;
};

// Splits a timed row into its time and its title: the time ends at the first tab when the line
// has one, else at the first space; a field of at most three characters after it (a programme
// number) is skipped; the title is the rest.
template <typename Scan> void splitTimedRow(QStringView line, const Scan& scan, ProgramEntry& entry) {
    QChar separator = u'\t';
    qsizetype timeEnd = scan.next(separator, 0);
    if (timeEnd < 0) {
        separator = u' ';
        timeEnd = scan.next(separator, 0);
    }
    if (timeEnd < 0) { // nothing to split at: keep the whole line as the title
        entry.title = EntryText(line);
        return;
    }
    const qsizetype fieldStart = scan.skip(separator, timeEnd);
    qsizetype titleStart = fieldStart;
    const qsizetype fieldEnd = scan.next(separator, fieldStart);
    if (fieldEnd >= 0 && fieldEnd - fieldStart <= 3)
        titleStart = scan.skip(separator, fieldEnd);
    entry.timeText = EntryText(line.first(timeEnd));
    entry.title = EntryText(line.sliced(titleStart));
}

// "HH:MM" exactly, four digits around the colon.
bool isPlainClock(QStringView time) {
    return time.size() == 5 && isAsciiDigit(time[0]) && isAsciiDigit(time[1]) && time[2] == u':' &&
           isAsciiDigit(time[3]) && isAsciiDigit(time[4]);
}

long twoDigits(QChar tens, QChar ones) {
    return (tens.unicode() - u'0') * 10 + (ones.unicode() - u'0');
}

bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n';
}

} // namespace

int ListingParser::headerDay(QStringView line) {
    // One pass: any ASCII colon rules a header out; of the weekday names present, Monday's is
    // tried first, so the smallest day wins.
    int day = -1;
    const qsizetype size = line.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = line[i];
        if (c == u':')
            return -1;
        if (c == u'星' && i + 2 < size && line[i + 1] == u'期') {
            const int named = weekdayOf(line[i + 2]);
            if (named >= 0 && (day < 0 || named < day))
                day = named;
        }
    }
    return day;
}

namespace {

// Blocks are aligned for the rows at their front, and the addresses follow the rows.
static_assert(alignof(ProgramEntry) <= 16);
static_assert(sizeof(ProgramEntry) % alignof(ProgramEntry*) == 0);
// Rows are views and numbers, so the block frees them without running anything.
static_assert(std::is_trivially_destructible_v<ProgramEntry>);

// An upper bound on the rows of `text`: a line of n characters makes at most n / maxPieceLength + 1
// rows, so all lines together make at most (lines + characters / maxPieceLength).
std::size_t rowBound(QStringView text) {
    const std::size_t lineFeeds = LineFeeds::count(text.utf16(), text.utf16() + text.size());
    return lineFeeds + 1 + static_cast<std::size_t>(text.size() / ListingParser::maxPieceLength);
}

} // namespace

// The storage of one file's rows, in one allocation: the row array, the rows' addresses day by
// day (what the day lists view), then a copy of the text that the rows' texts view. None of it
// changes after parsing except the rows' booked marks.
struct ListingParser::Block {
    std::shared_ptr<const void> owner;
    ProgramEntry* rows = nullptr;
    ProgramEntry** addresses = nullptr;
    std::size_t rowCount = 0;
    std::size_t rowCapacity = 0;
    QStringView text;

    Block(QStringView source, RowArena* arena) : rowCapacity(rowBound(source)) {
        const std::size_t rowBytes = rowCapacity * sizeof(ProgramEntry);
        const std::size_t addressBytes = rowCapacity * sizeof(ProgramEntry*);
        const std::size_t textBytes = static_cast<std::size_t>(source.size()) * sizeof(char16_t);
        const std::size_t size = rowBytes + addressBytes + textBytes;
        RowArena::Space space = arena != nullptr ? arena->allocate(size) : RowArena::standalone(size);
        owner = std::move(space.owner);
        std::byte* const bytes = space.bytes;
        rows = reinterpret_cast<ProgramEntry*>(bytes);
        addresses = reinterpret_cast<ProgramEntry**>(bytes + rowBytes);
        char16_t* const characters = reinterpret_cast<char16_t*>(bytes + rowBytes + addressBytes);
        std::uninitialized_copy_n(source.utf16(), source.size(), characters);
        text = QStringView(characters, source.size());
    }

    ProgramEntry& append() {
        assert(rowCount < rowCapacity); // rowBound counts every piece that can make a row
        return *new (rows + rowCount++) ProgramEntry();
    }
};

void ListingParser::parsePiece(QStringView piece, SectionState& state, Block& block, Sections& sections) const {
    const QStringView line = trimBlanks(piece);
    if (line.isEmpty())
        return;
    const bool timed = isTimedLine(line);
    // A colon anywhere rules a header out, so the common "HH:MM" row needs no header scan.
    const int header = timed && line[2] == u':' ? -1 : headerDay(line);
    if (header >= 0) {
        state = SectionState{header, 0};
        sections.push_back({block.rowCount, header});
    }
    ProgramEntry& entry = block.append();
    if (header < 0 && timed) {
        splitTimedRow(line, CharacterScan(line), entry);
        m_timeline.computeStart(entry, state.day, state.latestHour);
    } else {
        entry.title = EntryText(line); // no time text: the start stays 0
    }
}

WeekLists ListingParser::parse(QStringView source, RowArena* arena) const {
    WeekLists lists;
    if (source.isEmpty())
        return lists;
    Block block(source, arena);
    const QStringView text = block.text;
    Sections sections{{0, 0}}; // rows before the first header belong to Monday
    SectionState state;
    const char16_t* const begin = text.utf16();
    const char16_t* const end = begin + text.size();
    for (const char16_t* lineStart = begin; lineStart < end;) {
        const char16_t* lineEnd = LineFeeds::next(lineStart, end);
        const char16_t* const next = lineEnd < end ? lineEnd + 1 : end;
        if (lineEnd < end && lineEnd > lineStart && lineEnd[-1] == u'\r')
            --lineEnd; // CR LF reads as LF
        const QStringView line(lineStart, lineEnd);
        // The common row, "HH:MM<blank>title" with nothing to trim, takes the short way.
        if (line.size() > 2 && line.size() <= MaskScan::maxLength && line[2] == u':' &&
            !isBlank(line.front().unicode()) && !isBlank(line.back().unicode())) {
            ProgramEntry& entry = block.append();
            splitTimedRow(line, MaskScan(line, end), entry);
            if (const QStringView time = entry.timeText; isPlainClock(time)) // "HH:MM": read in place
                entry.start = m_timeline.startAt(twoDigits(time[0], time[1]), twoDigits(time[3], time[4]), 0, state.day,
                                                 state.latestHour);
            else
                m_timeline.computeStart(entry, state.day, state.latestHour);
            lineStart = next;
            continue;
        }
        for (qsizetype at = 0; at < line.size(); at += maxPieceLength)
            parsePiece(line.sliced(at, std::min(maxPieceLength, line.size() - at)), state, block, sections);
        lineStart = next;
    }

    const auto sectionEnd = [&](std::size_t i) {
        return i + 1 < sections.size() ? sections[i + 1].firstRow : block.rowCount;
    };
    std::array<std::size_t, daysPerWeek> perDay{};
    for (std::size_t i = 0; i < sections.size(); ++i)
        perDay[static_cast<std::size_t>(sections[i].day)] += sectionEnd(i) - sections[i].firstRow;
    // The addresses day by day; each day with rows holds the block once and views its part.
    std::array<std::size_t, daysPerWeek> next{};
    for (std::size_t day = 1; day < next.size(); ++day)
        next[day] = next[day - 1] + perDay[day - 1];
    const std::array<std::size_t, daysPerWeek> first = next;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        std::size_t& at = next[static_cast<std::size_t>(sections[i].day)];
        for (std::size_t row = sections[i].firstRow; row < sectionEnd(i); ++row)
            block.addresses[at++] = block.rows + row;
    }
    for (std::size_t day = 0; day < lists.size(); ++day)
        if (perDay[day] > 0)
            lists[day] = DayList(block.owner, block.addresses + first[day], perDay[day]);
    return lists;
}

} // namespace qarlin
