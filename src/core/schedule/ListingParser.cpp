#include "core/schedule/ListingParser.h"

#include "core/platform/TextScan.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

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

// Lines and rows are short: a plain scan beats the general search routines here.
qsizetype find(QStringView line, QChar c, qsizetype from = 0) {
    for (qsizetype i = from; i < line.size(); ++i)
        if (line[i] == c)
            return i;
    return -1;
}

// The first tab or space of the line, or -1.
qsizetype findBlank(QStringView line) {
    for (qsizetype i = 0; i < line.size(); ++i)
        if (line[i] == u'\t' || line[i] == u' ')
            return i;
    return -1;
}

qsizetype skipRun(QStringView line, qsizetype from, QChar separator) {
    while (from < line.size() && line[from] == separator)
        ++from;
    return from;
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

// The cells of a block: aligned for the rows at its front.
using BlockCell = std::uint64_t;
static_assert(alignof(BlockCell) >= alignof(ProgramEntry));
static_assert(sizeof(ProgramEntry) % alignof(ProgramEntry*) == 0);
// Rows are views and numbers, so the block frees them without running anything.
static_assert(std::is_trivially_destructible_v<ProgramEntry>);

// An upper bound on the rows of `text`: a line of n characters makes at most n / maxPieceLength + 1
// rows, so all lines together make at most (lines + characters / maxPieceLength).
std::size_t rowBound(QStringView text) {
    const auto lineFeeds = static_cast<std::size_t>(std::count(text.utf16(), text.utf16() + text.size(), u'\n'));
    return lineFeeds + 1 + static_cast<std::size_t>(text.size() / ListingParser::maxPieceLength);
}

} // namespace

// The storage of one file's rows, in one allocation: the row array, the rows' addresses day by
// day (what the day lists view), then a copy of the text that the rows' texts view. None of it
// changes after parsing except the rows' booked marks.
struct ListingParser::Block {
    std::shared_ptr<BlockCell[]> cells;
    ProgramEntry* rows = nullptr;
    ProgramEntry** addresses = nullptr;
    std::size_t rowCount = 0;
    std::size_t rowCapacity = 0;
    QStringView text;

    explicit Block(QStringView source) : rowCapacity(rowBound(source)) {
        const std::size_t rowBytes = rowCapacity * sizeof(ProgramEntry);
        const std::size_t addressBytes = rowCapacity * sizeof(ProgramEntry*);
        const std::size_t textBytes = static_cast<std::size_t>(source.size()) * sizeof(char16_t);
        cells = std::make_shared_for_overwrite<BlockCell[]>((rowBytes + addressBytes + textBytes + sizeof(BlockCell) - 1) /
                                                            sizeof(BlockCell));
        std::byte* const bytes = reinterpret_cast<std::byte*>(cells.get());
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

void ListingParser::timedEntry(QStringView line, ProgramEntry& entry) {
    // The time ends at the first tab when the line has one, else at the first space.
    const qsizetype firstBlank = findBlank(line);
    if (firstBlank < 0) { // nothing to split at: keep the whole line as the title
        entry.title = EntryText(line);
        return;
    }
    QChar separator = line[firstBlank];
    qsizetype timeEnd = firstBlank;
    if (separator == u' ') {
        if (const qsizetype tab = find(line, u'\t', firstBlank + 1); tab >= 0) {
            separator = u'\t';
            timeEnd = tab;
        }
    }
    const qsizetype fieldStart = skipRun(line, timeEnd, separator);
    qsizetype titleStart = fieldStart;
    const qsizetype fieldEnd = find(line, separator, fieldStart);
    if (fieldEnd >= 0 && fieldEnd - fieldStart <= 3)
        titleStart = skipRun(line, fieldEnd, separator);
    entry.timeText = EntryText(line.first(timeEnd));
    entry.title = EntryText(line.sliced(titleStart));
}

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
        timedEntry(line, entry);
        m_timeline.computeStart(entry, state.day, state.latestHour);
    } else {
        entry.title = EntryText(line); // no time text: the start stays 0
    }
}

WeekLists ListingParser::parse(QStringView source) const {
    WeekLists lists;
    if (source.isEmpty())
        return lists;
    Block block(source);
    const QStringView text = block.text;
    Sections sections{{0, 0}}; // rows before the first header belong to Monday
    SectionState state;
    qsizetype lineStart = 0;
    while (lineStart < text.size()) {
        qsizetype lineEnd = find(text, u'\n', lineStart);
        const qsizetype next = lineEnd < 0 ? text.size() : lineEnd + 1;
        if (lineEnd < 0)
            lineEnd = text.size();
        else if (lineEnd > lineStart && text[lineEnd - 1] == u'\r')
            --lineEnd; // CR LF reads as LF
        const QStringView line = text.sliced(lineStart, lineEnd - lineStart);
        for (qsizetype at = 0; at < line.size(); at += maxPieceLength)
            parsePiece(line.sliced(at, std::min(maxPieceLength, line.size() - at)), state, block, sections);
        lineStart = next;
    }

    std::array<std::size_t, daysPerWeek> perDay{};
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const std::size_t end = i + 1 < sections.size() ? sections[i + 1].firstRow : block.rowCount;
        perDay[static_cast<std::size_t>(sections[i].day)] += end - sections[i].firstRow;
    }
    // The addresses day by day; each day with rows holds the block once and views its part.
    std::array<std::size_t, daysPerWeek> next{};
    for (std::size_t day = 1; day < next.size(); ++day)
        next[day] = next[day - 1] + perDay[day - 1];
    const std::array<std::size_t, daysPerWeek> first = next;
    for (std::size_t i = 0; i < sections.size(); ++i) {
        const std::size_t end = i + 1 < sections.size() ? sections[i + 1].firstRow : block.rowCount;
        std::size_t& at = next[static_cast<std::size_t>(sections[i].day)];
        for (std::size_t row = sections[i].firstRow; row < end; ++row)
            block.addresses[at++] = block.rows + row;
    }
    for (std::size_t day = 0; day < lists.size(); ++day)
        if (perDay[day] > 0)
            lists[day] = DayList(block.cells, block.addresses + first[day], perDay[day]);
    return lists;
}

} // namespace qarlin
