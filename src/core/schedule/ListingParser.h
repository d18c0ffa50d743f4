#pragma once

#include "core/schedule/ProgramEntry.h"
#include "core/schedule/WeekTimeline.h"

#include <QStringView>

#include <array>

namespace qarlin {

using WeekLists = std::array<DayList, daysPerWeek>;

// Cuts the text of one listing file into rows: weekday headers, timed rows and plain rows, each
// appended to the day list of the weekday in force, with its start computed on the timeline.
class ListingParser final {
public:
    // A line is read in pieces of at most this many characters.
    static constexpr qsizetype maxPieceLength = 511;

    // One parser may read many files of the same week in turn.
    explicit ListingParser(const WeekTimeline& timeline) : m_timeline(timeline) {}

    WeekLists parse(QStringView text) const;

    // The weekday (0 = Monday) that a header line names, or -1 when the line is no header.
    static int headerDay(QStringView line);

private:
    struct SectionState {
        int day = 0;
        long latestHour = 0;
    };

    void parsePiece(QStringView piece, SectionState& state, WeekLists& lists) const;
    static EntryPtr makeTimedEntry(QStringView line);

    const WeekTimeline& m_timeline;
};

} // namespace qarlin
