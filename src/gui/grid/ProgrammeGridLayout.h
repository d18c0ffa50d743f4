#pragma once

#include "gui/controls/ScreenScale.h"

#include "core/schedule/ChannelCatalog.h"
#include "core/schedule/ProgramEntry.h"

#include <QDate>
#include <QRect>
#include <QTimeZone>

#include <cstdint>
#include <vector>

namespace qarlin::gui {

// One programme cell of the grid: a row of a channel with the time it is on the air.
struct GridCell {
    EntryPtr entry;         // shared, so a reload never leaves a cell pointing at a freed row
    int dayIndex = 0;       // the listing day that lists the row
    std::int64_t start = 0; // the programme's start
    std::int64_t end = 0;   // when it leaves the air: the channel's next row, else its day's end
};

// One channel of the grid and its cells of the day, in time order, none overlapping.
struct GridLine {
    const Channel* channel = nullptr;
    std::vector<GridCell> cells;
};

// The sizes of the grid at a screen scale.
struct GridMetrics {
    int channelColumn = 0; // the channel names at the left
    int headerHeight = 0;  // the times at the top
    int halfHourWidth = 0; // one column of the time axis
    int lineHeight = 0;    // one channel

    static GridMetrics at(const ScreenScale& scale);
};

// The cells of one local day for every channel in catalog order (or the channels given), and where each lies: time runs
// across from the day's 00:00 at x 0 (half an hour per column), channels down from y 0, one line
// each. A programme lasts until its channel's next row starts (OnAir's rule), also when that row
// is listed on another day, so a programme that runs past midnight shows on both days, clipped to
// each. The channel's last row, which no row follows, lasts until the end of the day it starts on.
//
//   ProgrammeGridLayout grid(catalog, ProgrammeGridLayout::dayStart(monday, 2, zone), …, metrics);
//   QRect r = grid.cellRect(line, cell);            // in the time area's own coordinates
//   int cell = grid.cellAt(line, instant);          // the cell on the air then, or -1
class ProgrammeGridLayout final {
public:
    ProgrammeGridLayout() = default;
    ProgrammeGridLayout(const ChannelCatalog& catalog, std::int64_t dayStart, std::int64_t dayEnd,
                        const GridMetrics& metrics);
    // The lines of `channels` only, in the order given.
    ProgrammeGridLayout(const std::vector<const Channel*>& channels, std::int64_t dayStart, std::int64_t dayEnd,
                        const GridMetrics& metrics);

    // Local midnight at the start of the week's day `dayIndex` (0 = Monday) in `zone`.
    static std::int64_t dayStart(QDate monday, int dayIndex, const QTimeZone& zone);
    // The Monday of the loaded week: the date of the first timed row of a day's list, less that
    // day (a list's first row never lies past midnight); `fallback` when no channel has rows.
    static QDate weekMonday(const ChannelCatalog& catalog, const QTimeZone& zone, QDate fallback);

    const std::vector<GridLine>& lines() const { return m_lines; }
    int lineCount() const { return static_cast<int>(m_lines.size()); }
    const GridCell* cell(int line, int cell) const;
    std::int64_t dayStart() const { return m_dayStart; }
    std::int64_t dayEnd() const { return m_dayEnd; }
    const GridMetrics& metrics() const { return m_metrics; }

    // The time area's size: the day's columns across, every channel's line down.
    int contentWidth() const;
    int contentHeight() const;
    // Where an instant lies across (clamped to the day), and the instant at x.
    int xOf(std::int64_t instant) const;
    std::int64_t instantAt(int x) const;
    // A cell's rectangle in the time area, clipped to the day; null for none.
    QRect cellRect(int line, int cell) const;
    // The cell of `line` on the air at `instant`, or -1.
    int cellAt(int line, std::int64_t instant) const;
    // The cell of `line` nearest `instant` in time (the one on the air when there is one), or -1
    // for a line without cells.
    int nearestCell(int line, std::int64_t instant) const;
    // The line at y in the time area, or -1.
    int lineAt(int y) const;
    // The cells of `line` that reach into [fromX, toX) of the time area: [first, last).
    std::pair<int, int> cellsAcross(int line, int fromX, int toX) const;

    // A cell's shown span: its programme clipped to the day.
    std::int64_t shownStart(const GridCell& cell) const { return cell.start < m_dayStart ? m_dayStart : cell.start; }
    std::int64_t shownEnd(const GridCell& cell) const { return cell.end > m_dayEnd ? m_dayEnd : cell.end; }

private:
    void addLine(const Channel& channel);

    std::vector<GridLine> m_lines;
    std::int64_t m_dayStart = 0;
    std::int64_t m_dayEnd = 0;
    GridMetrics m_metrics;
};

} // namespace qarlin::gui
