#pragma once

#include "core/schedule/DayList.h"
#include "core/schedule/ProgramEntry.h"
#include "core/schedule/RowArena.h"
#include "core/schedule/WeekTimeline.h"

#include <QStringView>

#include <array>
#include <cstddef>
#include <vector>

namespace qarlin {

using WeekLists = std::array<DayList, daysPerWeek>;

// Cuts the text of one listing file into rows: weekday headers, timed rows and plain rows, each
// appended to the day list of the weekday in force, with its start computed on the timeline.
// The rows of one file live in one block that also holds a copy of the file's text, which their
// texts view. A block is a heap block of its own, or part of a chunk that the other files of the
// same load share (see RowArena). The day lists hold the block's owner, and a row shared from them
// (an EntryPtr) shares the owner's count, so a row held anywhere keeps its whole block, or chunk,
// alive, and a file costs at most one allocation for all its rows.
class ListingParser final {
public:
    // A line is read in pieces of at most this many characters.
    static constexpr qsizetype maxPieceLength = 511;

    // One parser may read many files of the same week in turn.
    explicit ListingParser(const WeekTimeline& timeline) : m_timeline(timeline) {}

    // The file's block comes from `arena` when one is given (the files of one load), else from
    // the heap alone.
    WeekLists parse(QStringView text, RowArena* arena = nullptr) const;

    // The weekday (0 = Monday) that a header line names, or -1 when the line is no header.
    static int headerDay(QStringView line);

private:
    struct SectionState {
        int day = 0;
        long latestHour = 0;
    };
    struct Block;
    // A run of consecutive rows of one weekday, from a header up to the next.
    struct Section {
        std::size_t firstRow = 0;
        int day = 0;
    };
    using Sections = std::vector<Section>;

    // Appends the row of one piece, if it makes one, to the block; a header starts a section.
    void parsePiece(QStringView piece, SectionState& state, Block& block, Sections& sections) const;

    const WeekTimeline& m_timeline;
};

} // namespace qarlin
